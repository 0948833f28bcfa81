/*
 * Turns numbers into display text: zero-padded integers, byte counts in binary units, and spans of
 * days as hours, minutes and seconds. Each function formats into a fixed stack buffer with
 * snprintf and returns it as a std::string.
 */
#include "util/number_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace qm {

std::string IntToStrPadded(int width, int64_t value) {
    char buffer[32];
    const bool negative = value < 0;
    // The magnitude as unsigned, so INT64_MIN does not overflow.
    const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    // 32 bytes hold the 20 digits of the largest uint64_t.
    std::snprintf(buffer, sizeof buffer, "%llu", static_cast<unsigned long long>(magnitude));
    std::string digits(buffer);
    if (width > 0 && digits.size() < static_cast<size_t>(width)) {
        digits.insert(0, static_cast<size_t>(width) - digits.size(), '0');
    }
    // The sign goes on after padding, so width counts digits only: width 5 and -42 give "00042",
    // then "-00042".
    return negative ? "-" + digits : digits;
}

std::string FormatByteSize(int64_t bytes) {
    struct TUnit {
        int64_t size;
        const char* format;
    };
    // Units run largest first, so the first that fits wins: 1572864 / 1048576 is 1, and 1572864 /
    // 1048576.0 = 1.5 gives "1.50 MB". A negative count never reaches a quotient of 1.
    static constexpr TUnit kUnits[] = {
        {1073741824, "%.2f GB"},
        {1048576, "%.2f MB"},
        {1024, "%.2f KB"},
    };
    for (const TUnit& unit : kUnits) {
        if (bytes / unit.size >= 1) {
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, unit.format,
                          static_cast<double>(bytes) / static_cast<double>(unit.size));
            return buffer;
        }
    }
    return std::to_string(bytes) + " Byte(s)";
}

std::string FormatDuration(TDateTime span) {
    // Bounded well below the range of int64_t milliseconds (about 290 million years).
    if (!std::isfinite(span) || std::fabs(span) > 1e11) span = 0;
    // Rounding to milliseconds first keeps 75 s from reading as 74.999... s.
    const int64_t totalMs = std::llround(span * kMsPerDay);
    const int64_t seconds = std::llabs(totalMs) / 1000;
    char buffer[64];
    // The sign follows whole seconds: -500 ms truncates to 0 s, and the <= -1000 test keeps that
    // from reading "-0:00:00".
    std::snprintf(buffer, sizeof buffer, "%s%lld:%02lld:%02lld", totalMs <= -1000 ? "-" : "",
                  static_cast<long long>(seconds / 3600), static_cast<long long>(seconds / 60 % 60),
                  static_cast<long long>(seconds % 60));
    return buffer;
}

}  // namespace qm
