#pragma once

#include <string_view>

namespace qm {

// Whether two UTF-8 texts are equal ignoring case, letter by letter, with the case rules of the user's
// locale (taken from the environment once; a locale without UTF-8 falls back to the Unicode rules of
// C.UTF-8), so "Ärla" equals "äRLA". Bytes that are not valid UTF-8 compare as themselves. Any thread.
bool SameTextIgnoringCase(std::string_view a, std::string_view b);

}  // namespace qm
