#pragma once

#include <ctime>
#include <string>

#include "util/date_time.h"

namespace qm {

// "Sun, 06 Nov 1994 08:49:37 GMT" (RFC 9110 section 5.6.7) for a moment.
std::string FormatHttpDate(std::time_t t);

// The moment a local date-time value names, in whole seconds (util's
// TimeTFromDateTime; kept under this name for callers of the layer).
inline std::time_t TimeTFromLocalDateTime(TDateTime value) { return TimeTFromDateTime(value); }

}  // namespace qm
