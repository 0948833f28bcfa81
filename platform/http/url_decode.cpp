#include "platform/http/url_decode.h"

#include "util/url_text.h"

namespace qm {

std::string DecodeUrlPath(const std::string& text) {
  // UrlDecode reads "+" as a space, as forms write it; a path's "+" is
  // escaped first so that it comes back as itself. The "%" put in is never a
  // hex digit, so no escape of the text is changed by it.
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    if (c == '+')
      escaped.append("%2B");
    else
      escaped.push_back(c);
  }
  return UrlDecode(escaped);
}

}  // namespace qm
