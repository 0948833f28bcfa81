#include "util/file_mask.h"

#include <string>

#include "util/text_search.h"

namespace qm {
namespace {

// Index just past the UTF-8 character that starts at i.
size_t NextChar(std::string_view text, size_t i) {
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    return i;
}

bool Match(std::string_view mask, std::string_view text) {
    // Greedy matching with one back-tracking point at the last "*": linear for masks
    // without stars, O(mask x text) at worst, unlike naive recursion.
    size_t m = 0;
    size_t t = 0;
    size_t starMask = std::string_view::npos;
    size_t starText = 0;
    while (t < text.size()) {
        if (m < mask.size() && mask[m] == '*') {
            starMask = ++m;
            starText = t;
        } else if (m < mask.size() && mask[m] == '?') {
            ++m;
            t = NextChar(text, t);
        } else if (m < mask.size() && mask[m] == text[t]) {
            ++m;
            ++t;
        } else if (starMask != std::string_view::npos) {
            m = starMask;
            starText = NextChar(text, starText);
            t = starText;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == '*') ++m;
    return m == mask.size();
}

}  // namespace

bool MatchesMask(std::string_view mask, std::string_view text, bool ignoreCase) {
    if (ignoreCase) return Match(UpperCaseText(mask), UpperCaseText(text));
    return Match(mask, text);
}

}  // namespace qm
