#pragma once

#include <string>
#include <string_view>

namespace qm {

// Appends text to out with the four characters that could end a text or an
// attribute value replaced by entities: & < > and the double quote. Every
// page inserts request, account and file-system texts through this, so a
// file named "<b>" shows as text and a hidden field posts back what it holds.
void AppendHtmlEscaped(std::string& out, std::string_view text);

std::string HtmlEscape(std::string_view text);

}  // namespace qm
