/*
 * Percent-encodes link targets, using a 256-entry table of kept bytes that is built at compile
 * time.
 */
#include "html/url_encode.h"

#include <array>

namespace qm {

namespace {

// Unreserved characters (RFC 3986 section 2.3) and the path separator.
constexpr std::array<bool, 256> kKeptInUrl = [] {
  // Only ASCII entries can be true, so every byte from 128 to 255 is escaped.
  std::array<bool, 256> kept{};
  for (int c = 0; c < 256; ++c) {
    kept[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
              c == '_' || c == '~' || c == '/';
  }
  return kept;
}();

}  // namespace

void AppendUrlEncoded(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  // plainStart marks the first byte not yet copied, so each run of kept bytes is appended in one
  // call rather than byte by byte.
  size_t plainStart = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (kKeptInUrl[c]) continue;
    out.append(text, plainStart, i - plainStart);
    // Example: a space (0x20) gives c >> 4 = 2 and c & 15 = 0, so "%20"; the byte 0xC3 gives
    // "%C3".
    const char escape[3] = {'%', kHex[c >> 4], kHex[c & 15]};
    out.append(escape, 3);
    plainStart = i + 1;
  }
  out.append(text, plainStart, text.size() - plainStart);
}

std::string UrlEncodePath(std::string_view text) {
  std::string out;
  // Reserves half again the input size; text with many escapes (up to three output bytes per input
  // byte) grows past it.
  out.reserve(text.size() + text.size() / 2);
  AppendUrlEncoded(out, text);
  return out;
}

}  // namespace qm
