/*
 * Turns the update server's reply lines into log text and numbers. StatusMessage maps a status
 * code to a message for the log. ProtocolNumberOr narrows the 64-bit result of ParseProtocolNumber
 * to 32 bits and returns the fallback for anything that is not a plain decimal.
 */
#include "update/update_protocol.h"

#include <charconv>
#include <limits>

namespace qm {

std::string_view StatusMessage(std::string_view status) {
    if (status == kStatusHeader) return "Header check failed";
    if (status == kStatusError) return "Error occured while checking update";
    if (status == kStatusNotFound) return "File was not found on server";
    if (status == kStatusUnknownCommand) return "Unknown command reply from server";
    return "Unknown response from server";
}

bool ParseProtocolNumber(std::string_view text, int64_t& value) {
    if (text.empty() || text.front() == '+') return false;
    int64_t parsed = 0;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, parsed, 10);
    // The check on result.ptr rejects trailing text such as "12 " or "12a". A number too large for
    // int64_t sets ec, so it fails here too.
    if (result.ec != std::errc() || result.ptr != end) return false;
    value = parsed;
    return true;
}

int32_t ProtocolNumberOr(std::string_view text, int32_t fallback) {
    int64_t value = 0;
    if (!ParseProtocolNumber(text, value)) return fallback;
    // For example, "3000000000" parses as an int64_t but is above 2147483647, so the fallback is
    // returned.
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) return fallback;
    return static_cast<int32_t>(value);
}

}  // namespace qm
