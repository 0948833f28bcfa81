#pragma once

#include <string>
#include <vector>

namespace qm {

// Splits a list of file masks such as "*.exe;*.dll" or "*.exe *.dll":
// masks end at ";" and at any space or control character (codes 1 to 32);
// spaces and control characters at the start and after a mask are skipped;
// a mask in double quotes may hold spaces and ";" ("" inside stands for one ");
// a ";" as the last character adds one empty mask, and ";;" encloses one.
std::vector<std::string> SplitMaskList(const std::string& masks);

// True when name matches any mask of the list, ignoring case. An empty mask
// matches only an empty name.
bool MatchesMaskList(const std::string& masks, const std::string& name);

}  // namespace qm
