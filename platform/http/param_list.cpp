/*
 * Keeps a request's decoded fields in one vector in the order added, each marked as coming from a
 * body or not. Lookups scan from the front and stop at the first match, while Remove drops every
 * match.
 */
#include "platform/http/param_list.h"

#include <algorithm>

#include "util/url_text.h"

namespace qm {

void TParamList::Add(std::string name, std::string value, bool fromBody) {
  fItems.push_back(TParam{std::move(name), std::move(value), fromBody});
}

void TParamList::AddUrlEncoded(const std::string& text, bool fromBody) {
  size_t start = 0;
  // Runs one more time past the last "&", so the text after it is read too. Empty text or a
  // trailing "&" only yields empty pieces, which are skipped.
  while (start <= text.size()) {
    size_t end = text.find('&', start);
    if (end == std::string::npos) end = text.size();
    std::string piece = text.substr(start, end - start);
    if (!piece.empty()) {
      // Splits at the first "=" only and decodes each side after the split, so "a=b=c" gives name
      // "a" and value "b=c", and an escaped "=" never splits.
      size_t eq = piece.find('=');
      if (eq == std::string::npos)
        Add(UrlDecode(piece), "", fromBody);
      else
        Add(UrlDecode(piece.substr(0, eq)), UrlDecode(piece.substr(eq + 1)), fromBody);
    }
    start = end + 1;
  }
}

int TParamList::IndexOf(const std::string& name) const {
  for (size_t i = 0; i < fItems.size(); ++i)
    if (fItems[i].Name == name) return static_cast<int>(i);
  return -1;
}

std::string TParamList::Value(const std::string& name) const {
  int i = IndexOf(name);
  return i < 0 ? std::string() : fItems[static_cast<size_t>(i)].Value;
}

bool TParamList::HasInBody(const std::string& name) const {
  return std::any_of(fItems.begin(), fItems.end(), [&](const TParam& p) { return p.FromBody && p.Name == name; });
}

std::string TParamList::BodyValue(const std::string& name) const {
  for (const TParam& p : fItems)
    if (p.FromBody && p.Name == name) return p.Value;
  return {};
}

void TParamList::Remove(const std::string& name) {
  std::erase_if(fItems, [&](const TParam& p) { return p.Name == name; });
}

}  // namespace qm
