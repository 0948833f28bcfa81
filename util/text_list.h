#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qm {

// An ordered list of texts; duplicates and empty items are allowed.
using TStringList = std::vector<std::string>;

// Every item, the last included, is followed by separator: {"a","b"} -> "a;b;"; {} -> "".
std::string JoinWithSeparator(const TStringList& list, char separator);

// Clears list, then adds every piece that is followed by separator (empty pieces included).
// A final piece without a separator after it is dropped: "a;b" -> {"a"}; ";" -> {""}; "" -> {}.
void SplitAtSeparator(std::string_view text, TStringList& list, char separator);

// The ";" forms used to store lists of folders and the MIME table. Writers always end with ";".
std::string ListToText(const TStringList& list);
void TextToList(std::string_view text, TStringList& list);
TStringList TextToList(std::string_view text);

// The lines of text: each ends at CR LF, LF or CR, and a final line end adds no empty line.
TStringList SplitLines(std::string_view text);

}  // namespace qm
