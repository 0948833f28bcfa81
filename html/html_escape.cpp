/*
 * Escapes the four HTML-significant characters, copying each run of plain characters in a single
 * append.
 */
#include "html/html_escape.h"

namespace qm {

void AppendHtmlEscaped(std::string& out, std::string_view text) {
  size_t plainStart = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char* entity = nullptr;
    switch (text[i]) {
      case '&': entity = "&amp;"; break;
      case '<': entity = "&lt;"; break;
      case '>': entity = "&gt;"; break;
      case '"': entity = "&quot;"; break;
      default: continue;
    }
    // Copies the plain run since the last entity; "a<b" appends "a", then "&lt;", and the tail
    // appends "b".
    out.append(text, plainStart, i - plainStart);
    out.append(entity);
    plainStart = i + 1;
  }
  // The tail after the last entity, or all of text when there was none; empty text appends
  // nothing.
  out.append(text, plainStart, text.size() - plainStart);
}

std::string HtmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  AppendHtmlEscaped(out, text);
  return out;
}

}  // namespace qm
