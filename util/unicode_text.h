#pragma once

#include <string>
#include <string_view>

namespace qm {

// UTF-16 code units (as bytes in the given order) to UTF-8. Unpaired surrogates and a final odd
// byte become U+FFFD.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian);

// UTF-8 to UTF-16 code units as bytes in the given order. Malformed UTF-8 becomes U+FFFD.
std::string Utf8ToUtf16(std::string_view text, bool bigEndian);

}  // namespace qm
