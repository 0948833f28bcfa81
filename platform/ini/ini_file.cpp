/*
 * Parses an INI text into sections of raw lines, keeps case-folded indexes of the first occurrence
 * of each section and key, and serves typed reads and in-place writes from that copy in memory.
 * The constructor splits the file into lines and remembers the first line ending and any UTF-8
 * byte order mark, so that UpdateFile writes them back the same way. Reads go through RawValue,
 * which finds the line through the indexes and trims and unquotes the text after "=". Writes
 * replace or insert raw lines and keep the indexes in step. Because every line's raw text is kept,
 * UpdateFile reproduces comments and blank lines as they were.
 */
#include "platform/ini/ini_file.h"

#include <charconv>
#include <limits>

#include "util/atomic_file.h"
#include "util/text_search.h"

namespace qm {

namespace {

// The UTF-8 byte order mark; the constructor strips it from the content, and UpdateFile puts it
// back only when the file had one.
constexpr const char* kBom = "\xEF\xBB\xBF";

// Section and key names are compared by their ASCII-folded form.
std::string Fold(const std::string& name) { return LowerAsciiText(name); }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Only spaces and tabs are dropped; the constructor has already split lines at CR and LF, so no
// line ending reaches here.
std::string Trim(const std::string& text) {
  size_t first = 0;
  size_t last = text.size();
  while (first < last && IsBlank(text[first])) ++first;
  while (last > first && IsBlank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

// Names and values must stay on their own line when written.
std::string OneLine(const std::string& text) {
  // Breaks are replaced rather than deleted, so "a\nb" becomes "a b" and keeps its length.
  std::string result = text;
  for (char& c : result) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return result;
}


// Decimal, or hexadecimal after "$" or "0x"; false for anything else.
// Hexadecimal takes up to 64 bits and wraps like the written form of a
// negative number does ("$FFFFFFFF" is -1 as a 32-bit integer).
bool ParseIniNumber(const std::string& text, int64_t& value, bool& isHex, uint64_t& hexBits) {
  std::string t = Trim(text);
  isHex = false;
  if (t.empty()) return false;
  size_t start = 0;
  // A lone "0" stays decimal because the "0x" test needs at least two characters.
  if (t[0] == '$') {
    start = 1;
    isHex = true;
  } else if (t.size() > 1 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
    start = 2;
    isHex = true;
  }
  const char* first = t.data() + start;
  const char* last = t.data() + t.size();
  // A bare prefix such as "$" or "0x" has no digits and is refused.
  if (first == last) return false;
  if (isHex) {
    // from_chars into an unsigned type takes no sign and refuses more than 64 bits, so "$-1"
    // fails; "$FFFFFFFFFFFFFFFF" gives all ones, which the callers turn into -1.
    auto [ptr, ec] = std::from_chars(first, last, hexBits, 16);
    // Requiring ptr == last refuses trailing text, so "1F junk" gives false.
    return ec == std::errc() && ptr == last;
  }
  // "+5" is read as 5; "+" alone and "+-5" are refused, since from_chars would otherwise take the
  // minus sign after the plus.
  if (*first == '+') {  // from_chars takes no plus sign
    ++first;
    if (first == last || *first == '-') return false;
  }
  // A minus sign is accepted here; a decimal beyond int64, such as 20 nines, gives
  // result_out_of_range and so false.
  auto [ptr, ec] = std::from_chars(first, last, value, 10);
  return ec == std::errc() && ptr == last;
}

}  // namespace

TIniFile::TIniFile(std::string fileName) : fFileName(std::move(fileName)) {
  // Creating section 0 first means fSections.back() always exists for lines before any header, and
  // the indexes skip it because they start at 1.
  fSections.emplace_back();  // the lines before the first header
  std::string content;
  // An unreadable file leaves only the empty section 0 and fLineEnd "\n", so every read gives its
  // default.
  if (!ReadWholeFile(fFileName, content)) return;
  if (content.compare(0, 3, kBom) == 0) {
    fHasBom = true;
    content.erase(0, 3);
  }
  bool sawLineEnd = false;
  size_t pos = 0;
  while (pos < content.size()) {
    // Either CR or LF ends a line, and CR directly followed by LF counts as one ending; "a\n\rb"
    // therefore gives three lines: "a", "" and "b".
    size_t end = content.find_first_of("\r\n", pos);
    std::string raw = content.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    // A last line without an ending is still read; a final ending adds no empty line, because the
    // loop stops at the end of content.
    if (end == std::string::npos) {
      pos = content.size();
    } else {
      bool crlf = content[end] == '\r' && end + 1 < content.size() && content[end + 1] == '\n';
      if (!sawLineEnd) {
        // Only the first ending found is kept, and UpdateFile ends every line with it, so a file
        // with mixed endings is written back uniform.
        fLineEnd = crlf ? "\r\n" : content.substr(end, 1);
        sawLineEnd = true;
      }
      pos = end + (crlf ? 2 : 1);
    }
    std::string trimmed = Trim(raw);
    // A header needs "[" first and a later "]"; text after "]" is ignored but kept in headerRaw. A
    // "[" line without "]" falls through and becomes a key line when it holds "=".
    if (!trimmed.empty() && trimmed[0] == '[') {
      size_t close = trimmed.find(']');
      if (close != std::string::npos) {
        TSection section;
        // "[ Main ]" gives the name "Main".
        section.name = Trim(trimmed.substr(1, close - 1));
        section.headerRaw = raw;
        fSections.push_back(std::move(section));
        continue;
      }
    }
    TLine line;
    line.raw = std::move(raw);
    // Lines starting with ";" or "#", and lines without "=", are kept only as raw text and are
    // never keys.
    if (!trimmed.empty() && trimmed[0] != ';' && trimmed[0] != '#') {
      size_t eq = trimmed.find('=');
      if (eq != std::string::npos) {
        line.isKey = true;
        // The key is the text before the first "=", trimmed, so "a = b=c" gives key "a".
        line.key = Trim(trimmed.substr(0, eq));
      }
    }
    fSections.back().lines.push_back(std::move(line));
  }
  // Section 0 is never indexed, so keys above the first header cannot be found.
  for (size_t i = 1; i < fSections.size(); ++i) IndexKeys(fSections[i]);
  IndexSections();
}

void TIniFile::IndexKeys(TSection& section) {
  section.keyIndex.clear();
  for (size_t i = 0; i < section.lines.size(); ++i) {
    // emplace leaves an existing entry alone, so a repeated key keeps the index of its first line.
    if (section.lines[i].isKey) section.keyIndex.emplace(Fold(section.lines[i].key), i);
  }
}

void TIniFile::IndexSections() {
  fSectionIndex.clear();
  // As with keys, emplace keeps the first occurrence of a repeated section name.
  for (size_t i = 1; i < fSections.size(); ++i) fSectionIndex.emplace(Fold(fSections[i].name), i);
}

int64_t TIniFile::FindSection(const std::string& section) const {
  // The name is trimmed and folded before the lookup, so " MAIN " finds [main].
  auto found = fSectionIndex.find(Fold(Trim(section)));
  return found == fSectionIndex.end() ? -1 : static_cast<int64_t>(found->second);
}

int64_t TIniFile::FindKey(const TSection& section, const std::string& key) {
  auto found = section.keyIndex.find(Fold(Trim(key)));
  return found == section.keyIndex.end() ? -1 : static_cast<int64_t>(found->second);
}

bool TIniFile::RawValue(const std::string& section, const std::string& key, std::string& value) const {
  int64_t sectionIndex = FindSection(section);
  if (sectionIndex < 0) return false;
  const TSection& found = fSections[static_cast<size_t>(sectionIndex)];
  int64_t index = FindKey(found, key);
  if (index < 0) return false;
  const std::string& raw = found.lines[static_cast<size_t>(index)].raw;
  // The value starts after the first "=" in the raw line, which every key line holds.
  value = Trim(raw.substr(raw.find('=') + 1));
  // " 'x' " trims to "'x'" and reads as x; "\"a'" keeps both marks because they differ; a lone
  // "\"" stays because it is shorter than 2.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return true;
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key, const std::string& def) const {
  std::string value;
  return RawValue(section, key, value) ? value : def;
}

int64_t TIniFile::ReadInt64(const std::string& section, const std::string& key, int64_t def) const {
  std::string text;
  if (!RawValue(section, key, text)) return def;
  int64_t value = 0;
  bool isHex = false;
  uint64_t bits = 0;
  if (!ParseIniNumber(text, value, isHex, bits)) return def;
  // Hexadecimal bits are reinterpreted, so "$FFFFFFFFFFFFFFFF" reads as -1.
  return isHex ? static_cast<int64_t>(bits) : value;
}

int32_t TIniFile::ReadInteger(const std::string& section, const std::string& key, int32_t def) const {
  std::string text;
  if (!RawValue(section, key, text)) return def;
  int64_t value = 0;
  bool isHex = false;
  uint64_t bits = 0;
  if (!ParseIniNumber(text, value, isHex, bits)) return def;
  if (isHex) {
    // Hexadecimal may fill 32 bits and is then reinterpreted: "$FFFFFFFF" gives -1, while
    // "$100000000" gives def.
    if (bits > std::numeric_limits<uint32_t>::max()) return def;
    return static_cast<int32_t>(static_cast<uint32_t>(bits));
  }
  // A decimal outside int32 gives def rather than wrapping, so "2147483648" gives def.
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) return def;
  return static_cast<int32_t>(value);
}

bool TIniFile::ReadBool(const std::string& section, const std::string& key, bool def) const {
  // def becomes 1 or 0, so a missing or non-numeric value returns def unchanged, while "2" or "-1"
  // reads as true.
  return ReadInt64(section, key, def ? 1 : 0) != 0;
}

bool TIniFile::SectionExists(const std::string& section) const { return FindSection(section) >= 0; }

bool TIniFile::ValueExists(const std::string& section, const std::string& key) const {
  int64_t index = FindSection(section);
  return index >= 0 && FindKey(fSections[static_cast<size_t>(index)], key) >= 0;
}

std::vector<std::string> TIniFile::ReadSections() const {
  std::vector<std::string> names;
  for (size_t i = 1; i < fSections.size(); ++i) {
    // Only the first occurrence of each name.
    if (fSectionIndex.at(Fold(fSections[i].name)) == i) names.push_back(fSections[i].name);
  }
  return names;
}

std::vector<std::string> TIniFile::ReadSectionKeys(const std::string& section) const {
  std::vector<std::string> keys;
  int64_t index = FindSection(section);
  if (index < 0) return keys;
  const TSection& found = fSections[static_cast<size_t>(index)];
  for (size_t i = 0; i < found.lines.size(); ++i) {
    const TLine& line = found.lines[i];
    // A key is listed only at the index that keyIndex records for it, which is its first line.
    if (line.isKey && found.keyIndex.at(Fold(line.key)) == i) keys.push_back(line.key);
  }
  return keys;
}

void TIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
  TLine line;
  line.isKey = true;
  // Names are cleaned the same way as values, so the key "a\nb" is stored as "a b".
  line.key = Trim(OneLine(key));
  line.raw = line.key + "=" + IniValueText(value);
  // The flag is set even when the new line equals the old one.
  fModified = true;
  const std::string sectionName = Trim(OneLine(section));
  // A missing section is appended with a header built from the cleaned name, and only its own
  // index entry is added instead of rebuilding every index.
  int64_t sectionIndex = FindSection(sectionName);
  if (sectionIndex < 0) {
    TSection added;
    added.name = sectionName;
    added.headerRaw = "[" + added.name + "]";
    fSections.push_back(std::move(added));
    sectionIndex = static_cast<int64_t>(fSections.size() - 1);
    fSectionIndex.emplace(Fold(fSections.back().name), fSections.size() - 1);
  }
  TSection& target = fSections[static_cast<size_t>(sectionIndex)];
  int64_t index = FindKey(target, line.key);
  if (index >= 0) {
    // Only the first occurrence is replaced; later duplicates stay in the file but are never read.
    target.lines[static_cast<size_t>(index)] = std::move(line);
    return;
  }
  // After the section's last non-blank line, so a blank line before the next
  // section stays where it was. Only blank lines move, so no key's index changes.
  size_t insertAt = target.lines.size();
  while (insertAt > 0 && Trim(target.lines[insertAt - 1].raw).empty()) --insertAt;
  target.keyIndex.emplace(Fold(line.key), insertAt);
  target.lines.insert(target.lines.begin() + static_cast<std::ptrdiff_t>(insertAt), std::move(line));
}

void TIniFile::WriteInteger(const std::string& section, const std::string& key, int32_t value) {
  WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteInt64(const std::string& section, const std::string& key, int64_t value) {
  WriteString(section, key, std::to_string(value));
}

void TIniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

void TIniFile::EraseSection(const std::string& section) {
  if (FindSection(section) < 0) return;
  const std::string folded = Fold(Trim(section));
  // Walking from the end means an erase does not shift the indexes still to be visited;
  // IndexSections then rebuilds because later sections moved.
  for (size_t i = fSections.size(); i-- > 1;) {
    if (Fold(fSections[i].name) == folded) fSections.erase(fSections.begin() + static_cast<std::ptrdiff_t>(i));
  }
  IndexSections();
  fModified = true;
}

void TIniFile::DeleteKey(const std::string& section, const std::string& key) {
  int64_t sectionIndex = FindSection(section);
  if (sectionIndex < 0) return;
  TSection& target = fSections[static_cast<size_t>(sectionIndex)];
  if (FindKey(target, key) < 0) return;
  const std::string folded = Fold(Trim(key));
  // Positions of the remaining lines shift, so IndexKeys rebuilds the index afterwards.
  std::erase_if(target.lines, [&](const TLine& line) { return line.isKey && Fold(line.key) == folded; });
  IndexKeys(target);
  fModified = true;
}

bool TIniFile::UpdateFile() {
  std::string content = fHasBom ? kBom : "";
  for (size_t i = 0; i < fSections.size(); ++i) {
    // Section 0 has no header; its lines come first.
    if (i > 0) {
      content += fSections[i].headerRaw;
      content += fLineEnd;
    }
    for (const TLine& line : fSections[i].lines) {
      content += line.raw;
      content += fLineEnd;
    }
  }
  // On failure fModified stays true, so IsModified still reports the unsaved change.
  if (!WriteFileAtomically(fFileName, content)) return false;
  fModified = false;
  return true;
}

std::string IniValueText(const std::string& value) {
  std::string line = OneLine(value);
  // An empty value stays empty, and "key=" reads back as "".
  if (line.empty()) return line;
  const bool blankEdge = IsBlank(line.front()) || IsBlank(line.back());
  const bool quoted =
      line.size() >= 2 && (line.front() == '"' || line.front() == '\'') && line.back() == line.front();
  // " a" is written as "\" a\""; "'x'" becomes "\"'x'\"", and reading strips only the outer pair,
  // giving back "'x'".
  return blankEdge || quoted ? "\"" + line + "\"" : line;
}

}  // namespace qm
