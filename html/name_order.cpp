#include "html/name_order.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>

namespace qm {

namespace {

// Decodes UTF-8 into wide characters (UCS-4 on Linux, whatever LC_CTYPE
// says). A byte that does not start a well-formed sequence stands for itself
// in the range U+DC80..U+DCFF, as Python's surrogateescape does, so names
// that are not valid UTF-8 still get a stable place.
void DecodeFolded(std::string_view text, std::wstring& out) {
  out.clear();
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    uint32_t code = lead;
    size_t length = 1;
    if (lead >= 0xC2 && lead <= 0xF4) {
      length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
      code = lead & (0x7F >> length);
      bool wellFormed = i + length <= text.size();
      for (size_t k = 1; wellFormed && k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        wellFormed = (next & 0xC0) == 0x80;
        code = (code << 6) | (next & 0x3F);
      }
      // Overlong forms, surrogates and values beyond U+10FFFF are not UTF-8.
      const uint32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
      if (!wellFormed || code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        code = 0xDC00 + lead;
        length = 1;
      }
    } else if (lead >= 0x80) {
      code = 0xDC00 + lead;
    }
    out.push_back(static_cast<wchar_t>(std::towlower(static_cast<wint_t>(code))));
    i += length;
  }
}

}  // namespace

void TNameOrder::Reserve(size_t names, size_t keyChars) {
  fNameSpans.reserve(names);
  fKeySpans.reserve(names);
  fNames.reserve(keyChars);
  fKeys.reserve(keyChars * 2);
}

uint32_t TNameOrder::Add(std::string_view name) {
  fNameSpans.push_back({static_cast<uint32_t>(fNames.size()), static_cast<uint32_t>(name.size())});
  fNames.append(name);

  DecodeFolded(name, fScratch);
  const auto keyStart = fKeys.size();
  // wcsxfrm tells the key's length when the room is too small; one retry
  // with the exact room always succeeds.
  size_t room = fScratch.size() * 2 + 8;
  for (int attempt = 0; attempt < 2; ++attempt) {
    fKeys.resize(keyStart + room + 1);
    const size_t needed = std::wcsxfrm(fKeys.data() + keyStart, fScratch.c_str(), room + 1);
    if (needed <= room) {
      room = needed;
      break;
    }
    room = needed;
  }
  fKeys.resize(keyStart + room);
  fKeySpans.push_back({static_cast<uint32_t>(keyStart), static_cast<uint32_t>(room)});
  return static_cast<uint32_t>(fNameSpans.size() - 1);
}

std::vector<uint32_t> TNameOrder::Sorted() const {
  std::vector<uint32_t> order(fNameSpans.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  const std::wstring_view keys(fKeys);
  const std::string_view names(fNames);
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    const auto keyA = keys.substr(fKeySpans[a].offset, fKeySpans[a].length);
    const auto keyB = keys.substr(fKeySpans[b].offset, fKeySpans[b].length);
    if (const int byKey = keyA.compare(keyB); byKey != 0) return byKey < 0;
    return names.substr(fNameSpans[a].offset, fNameSpans[a].length) <
           names.substr(fNameSpans[b].offset, fNameSpans[b].length);
  });
  return order;
}

}  // namespace qm
