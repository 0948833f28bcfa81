#include "accounts/account_order.h"

#include <cstdint>
#include <optional>
#include <utility>

#include "util/unicode_text.h"

namespace qm {
namespace {

// A byte that does not start a well-formed sequence counts alone, as its own value.
uint32_t NextUnitValue(const std::string& s, size_t& i) {
    const size_t start = i;
    const std::optional<char32_t> cp = NextCodePoint(s, i);
    return cp ? static_cast<uint32_t>(*cp) : static_cast<unsigned char>(s[start]);
}

// A key whose order is the order of the code point's first UTF-16 unit: units below the surrogates, then the
// supplementary planes (lead surrogates D800..DBFF), then U+E000..U+FFFF.
uint32_t Utf16Rank(uint32_t cp) {
    if (cp >= 0xE000 && cp <= 0xFFFF) return cp + 0x110000;
    return cp;
}

bool OutOfOrder(const TUserData& a, const TUserData& b, int column) {
    switch (column) {
        case 0:
            return CompareUtf16Order(a.addr, b.addr) > 0;
        case 1:
            return CompareUtf16Order(a.nick, b.nick) > 0;
        case 2:
            return CompareUtf16Order(a.user, b.user) > 0;
        case 3:
            return a.lastaccess < b.lastaccess;
        default:
            return false;
    }
}

}  // namespace

int CompareUtf16Order(const std::string& a, const std::string& b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const uint32_t ra = Utf16Rank(NextUnitValue(a, i));
        const uint32_t rb = Utf16Rank(NextUnitValue(b, j));
        if (ra != rb) return ra < rb ? -1 : 1;
    }
    if (i < a.size()) return 1;
    if (j < b.size()) return -1;
    return 0;
}

void SortUserList(std::vector<TUserData>& accounts, int column) {
    const size_t n = accounts.size();
    for (size_t i = 0; i < n; ++i)
        for (size_t j = n - 1; j > i; --j)
            if (OutOfOrder(accounts[i], accounts[j], column)) std::swap(accounts[i], accounts[j]);
}

}  // namespace qm
