#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qm {

// Decodes the UTF-8 character that starts at text[at] (at < text.size()) and moves at past it.
// Empty, with at moved by one byte, when that byte does not start a well-formed sequence: a
// stray or truncated sequence, an overlong form, a surrogate or a value above U+10FFFF. The
// byte at at - 1 is then the invalid one; each caller decides what it stands for.
std::optional<char32_t> NextCodePoint(std::string_view text, size_t& at);

// UTF-16 code units (as bytes in the given order) to UTF-8. Unpaired surrogates and a final odd
// byte become U+FFFD.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian);

// UTF-8 to UTF-16 code units as bytes in the given order. Malformed UTF-8 becomes U+FFFD.
std::string Utf8ToUtf16(std::string_view text, bool bigEndian);

}  // namespace qm
