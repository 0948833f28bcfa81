#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

// Positions count bytes from 1; 0 means "not found".

// First occurrence of sub in text at or after start. A start below 2 searches the whole text,
// a start beyond the text gives 0, an empty sub gives 0. With ignoreCase both texts are
// compared after LowerCaseText.
int64_t PosFrom(std::string_view sub, std::string_view text, bool ignoreCase, int64_t start);

// Last occurrence of sub in text (overlapping occurrences count), 0 when none.
int64_t LastPos(std::string_view sub, std::string_view text, bool ignoreCase);

// Replaces every occurrence of oldText by newText, left to right, never rescanning inserted text.
// Nothing happens when oldText is empty or equal to newText.
void ReplaceText(std::string& text, std::string_view oldText, std::string_view newText, bool ignoreCase);

// Folds only A-Z / a-z and the four letters Å Ä Ö Ü / å ä ö ü (UTF-8); every other byte stays.
// Both keep the byte length, so positions found in folded text hold in the original.
std::string LowerCaseText(std::string_view text);
std::string UpperCaseText(std::string_view text);

// Folds only A-Z to a-z, for names that programs write (file extensions, keys, patterns): every
// other byte stays, so "Ä" is not "ä" here.
std::string LowerAsciiText(std::string_view text);

// True when text holds an ASCII control character (below 0x20, or 0x7F).
bool HasControlCharacter(std::string_view text);

}  // namespace qm
