#pragma once

#include <string>
#include <vector>

#include "accounts/user_data.h"

namespace qm {

// Orders two UTF-8 texts as their UTF-16 forms compare unit by unit (case-sensitive; a proper prefix first).
// Differs from plain byte order only where characters above U+FFFF meet U+E000..U+FFFF. Bytes that are not
// valid UTF-8 (stray, truncated, overlong or encoded surrogates) count one by one as the code point of the same
// value. Result below, at or above 0.
int CompareUtf16Order(const std::string& a, const std::string& b);

// Reorders accounts by column: 0 addr, 1 nick, 2 user (ascending), 3 lastaccess (most recent first); any other
// column leaves the order alone. The exchange order is fixed (for i up, for j from the end down to i+1, swap when
// out of order), so the final order of equal keys is always the same.
void SortUserList(std::vector<TUserData>& accounts, int column);

}  // namespace qm
