#pragma once

#include <string>
#include <string_view>

namespace qm {

// Appends text to out percent-encoded for use in a link target (RFC 3986,
// section 2): every byte other than the unreserved characters (letters,
// digits, "-", ".", "_", "~") and "/" becomes "%" and two upper-case hex
// digits. Text is UTF-8, so a non-ASCII letter becomes one escape per byte,
// which the request side decodes back as UTF-8. The result holds nothing
// that needs HTML escaping.
void AppendUrlEncoded(std::string& out, std::string_view text);

std::string UrlEncodePath(std::string_view text);

}  // namespace qm
