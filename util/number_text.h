#pragma once

#include <cstdint>
#include <string>

#include "util/date_time.h"

namespace qm {

// Decimal text of value with at least width digits, zero-padded on the left; the minus sign of
// a negative value stands before the zeros. A width of 0 or less gives the plain decimal form.
std::string IntToStrPadded(int width, int64_t value);

// "1.50 MB" style text: GB, MB or KB with two rounded decimals (the locale's decimal point) when
// bytes div 2^30, 2^20 or 2^10 is at least 1, else "<n> Byte(s)" (negative counts included).
std::string FormatByteSize(int64_t bytes);

// "h:mm:ss" of a span in days; hours are not padded and do not wrap at 24. The span is rounded
// to whole milliseconds and then truncated to whole seconds. A negative span is written with
// a leading "-" in front of its magnitude ("-0:01:15"); NaN or infinite spans give "0:00:00".
std::string FormatDuration(TDateTime span);

}  // namespace qm
