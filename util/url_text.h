#pragma once

#include <string>
#include <string_view>

#include "util/date_time.h"

namespace qm {

// Turns every "+" into a space and every "%hh" (two hex digits, either case) into the byte hh.
// A malformed escape stays as it is. Bytes are not combined or checked: "%C3%A4" gives the two
// bytes C3 A4. Note that "%00" gives a NUL byte; callers that build paths must refuse it.
std::string UrlDecode(std::string_view text);

// Reads the fixed-column RFC 1123 form "Sun, 06 Nov 1994 08:49:37 GMT": day in columns 6-7,
// month name 9-11, year 13-16, time 18-25. Month names other than Feb..Dec (compared exactly)
// count as January. The zone is ignored and nothing is converted. Gives 0 for an empty or too
// short text, a non-numeric field or an impossible date or time.
TDateTime ParseHttpDate(std::string_view text);

}  // namespace qm
