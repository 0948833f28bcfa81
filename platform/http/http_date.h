#pragma once

#include <ctime>
#include <string>

#include "util/date_time.h"

namespace qm {

// "Sun, 06 Nov 1994 08:49:37 GMT" (RFC 9110 section 5.6.7) for a moment.
std::string FormatHttpDate(std::time_t t);

// Conversions between the system clock and local date-time values, for the
// layer's own use (session access times, Last-Modified).
TDateTime LocalDateTimeNow();
std::time_t TimeTFromLocalDateTime(TDateTime value);

}  // namespace qm
