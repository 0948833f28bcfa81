#pragma once

#include <string_view>

namespace qm {

// True when mask matches the whole of text: "*" matches any run (the empty one too), "?" matches
// exactly one UTF-8 character, every other byte matches itself. With ignoreCase both are first
// passed through UpperCaseText. Runs in O(mask x text) at worst, never exponentially.
bool MatchesMask(std::string_view mask, std::string_view text, bool ignoreCase);

}  // namespace qm
