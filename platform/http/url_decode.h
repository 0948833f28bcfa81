#pragma once

#include <string>

namespace qm {

// Percent-decodes a URL path: each %XX becomes the byte XX, so escaped UTF-8
// comes out as UTF-8. A "%" not followed by two hex digits is kept as it is;
// unlike in a form field, "+" stays "+". The result may hold any byte, NUL
// included: callers that map it to disk paths must check it. (Form fields are
// decoded with util's UrlDecode.)
std::string DecodeUrlPath(const std::string& text);

}  // namespace qm
