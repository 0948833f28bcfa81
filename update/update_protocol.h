#pragma once

#include <cstdint>
#include <string_view>

namespace qm {

// The update server's line protocol. A request is three lines (header name, command, argument);
// the reply is a status line and, after "YES" only, the command's data.
inline constexpr std::string_view kUpdateHeaderName = "QuillmoorUpdate";

inline constexpr std::string_view kCommandBuild = "GETBUILD";  // data: the build number
inline constexpr std::string_view kCommandDate = "GETDATE";    // data: the file's day number
inline constexpr std::string_view kCommandList = "GETLIST";    // data: a count, then that many names
inline constexpr std::string_view kCommandFile = "GETFILE";    // data: a size, then the raw bytes

inline constexpr std::string_view kStatusYes = "YES";
inline constexpr std::string_view kStatusHeader = "HDR";
inline constexpr std::string_view kStatusError = "ERR";
inline constexpr std::string_view kStatusNotFound = "FNF";
inline constexpr std::string_view kStatusUnknownCommand = "UCM";

// The log text for a status other than "YES" (an unknown or empty status included).
std::string_view StatusMessage(std::string_view status);

// Reads a whole decimal number (an optional "-", then digits, nothing else). False, value
// untouched, for anything else, an empty text or a number that does not fit: a reply is never
// trusted to be a number.
bool ParseProtocolNumber(std::string_view text, int64_t& value);

// The number in text, or fallback when text is not a number that fits in 32 bits.
int32_t ProtocolNumberOr(std::string_view text, int32_t fallback);

}  // namespace qm
