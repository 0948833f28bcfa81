#include "platform/ini/ini_file.h"

#include <charconv>
#include <limits>

#include "util/atomic_file.h"

namespace qm {

namespace {

constexpr const char* kBom = "\xEF\xBB\xBF";

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Trim(const std::string& text) {
  size_t first = 0;
  size_t last = text.size();
  while (first < last && IsBlank(text[first])) ++first;
  while (last > first && IsBlank(text[last - 1])) --last;
  return text.substr(first, last - first);
}

// Names and values must stay on their own line when written.
std::string OneLine(const std::string& text) {
  std::string result = text;
  for (char& c : result) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  return result;
}

// Cuts text to at most maxBytes without splitting a UTF-8 sequence.
void CutUtf8(std::string& text, size_t maxBytes) {
  if (text.size() <= maxBytes) return;
  size_t cut = maxBytes;
  // Step back over continuation bytes when the byte after the cut continues a character.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  text.resize(cut);
}

// Decimal, or hexadecimal after "$" or "0x"; false for anything else.
// Hexadecimal takes up to 64 bits and wraps like the written form of a
// negative number does ("$FFFFFFFF" is -1 as a 32-bit integer).
bool ParseIniNumber(const std::string& text, int64_t& value, bool& isHex, uint64_t& hexBits) {
  std::string t = Trim(text);
  isHex = false;
  if (t.empty()) return false;
  size_t start = 0;
  if (t[0] == '$') {
    start = 1;
    isHex = true;
  } else if (t.size() > 1 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
    start = 2;
    isHex = true;
  }
  const char* first = t.data() + start;
  const char* last = t.data() + t.size();
  if (first == last) return false;
  if (isHex) {
    auto [ptr, ec] = std::from_chars(first, last, hexBits, 16);
    return ec == std::errc() && ptr == last;
  }
  if (*first == '+') {  // from_chars takes no plus sign
    ++first;
    if (first == last || *first == '-') return false;
  }
  auto [ptr, ec] = std::from_chars(first, last, value, 10);
  return ec == std::errc() && ptr == last;
}

}  // namespace

TIniFile::TIniFile(std::string fileName) : fFileName(std::move(fileName)) {
  std::string content;
  if (!ReadWholeFile(fFileName, content)) return;
  if (content.compare(0, 3, kBom) == 0) {
    fHasBom = true;
    content.erase(0, 3);
  }
  bool sawLineEnd = false;
  std::string current;  // the section the next key line belongs to
  size_t pos = 0;
  while (pos < content.size()) {
    size_t end = content.find_first_of("\r\n", pos);
    std::string raw = content.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    if (end == std::string::npos) {
      pos = content.size();
    } else {
      bool crlf = content[end] == '\r' && end + 1 < content.size() && content[end + 1] == '\n';
      if (!sawLineEnd) {
        fLineEnd = crlf ? "\r\n" : content.substr(end, 1);
        sawLineEnd = true;
      }
      pos = end + (crlf ? 2 : 1);
    }
    TLine line;
    line.raw = raw;
    std::string trimmed = Trim(raw);
    if (!trimmed.empty() && trimmed[0] == '[') {
      size_t close = trimmed.find(']');
      if (close != std::string::npos) {
        line.isHeader = true;
        line.section = Trim(trimmed.substr(1, close - 1));
        current = line.section;
      }
    } else if (!trimmed.empty() && trimmed[0] != ';' && trimmed[0] != '#') {
      size_t eq = trimmed.find('=');
      if (eq != std::string::npos) {
        line.isKey = true;
        line.key = Trim(trimmed.substr(0, eq));
      }
    }
    fLines.push_back(std::move(line));
  }
}

int64_t TIniFile::FindSection(const std::string& section) const {
  for (size_t i = 0; i < fLines.size(); ++i) {
    if (fLines[i].isHeader && SameName(fLines[i].section, section)) return static_cast<int64_t>(i);
  }
  return -1;
}

int64_t TIniFile::SectionEnd(int64_t header) const {
  size_t i = static_cast<size_t>(header) + 1;
  while (i < fLines.size() && !fLines[i].isHeader) ++i;
  return static_cast<int64_t>(i);
}

int64_t TIniFile::FindKey(int64_t header, const std::string& key) const {
  int64_t end = SectionEnd(header);
  for (int64_t i = header + 1; i < end; ++i) {
    const TLine& line = fLines[static_cast<size_t>(i)];
    if (line.isKey && SameName(line.key, key)) return i;
  }
  return -1;
}

bool TIniFile::RawValue(const std::string& section, const std::string& key, std::string& value) const {
  int64_t header = FindSection(section);
  if (header < 0) return false;
  int64_t index = FindKey(header, key);
  if (index < 0) return false;
  const std::string& raw = fLines[static_cast<size_t>(index)].raw;
  value = Trim(raw.substr(raw.find('=') + 1));
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  CutUtf8(value, kMaxValueBytes);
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
    if (bits > std::numeric_limits<uint32_t>::max()) return def;
    return static_cast<int32_t>(static_cast<uint32_t>(bits));
  }
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) return def;
  return static_cast<int32_t>(value);
}

bool TIniFile::ReadBool(const std::string& section, const std::string& key, bool def) const {
  return ReadInt64(section, key, def ? 1 : 0) != 0;
}

bool TIniFile::SectionExists(const std::string& section) const { return FindSection(section) >= 0; }

bool TIniFile::ValueExists(const std::string& section, const std::string& key) const {
  int64_t header = FindSection(section);
  return header >= 0 && FindKey(header, key) >= 0;
}

std::vector<std::string> TIniFile::ReadSections() const {
  std::vector<std::string> names;
  for (const TLine& line : fLines) {
    if (!line.isHeader) continue;
    bool seen = false;
    for (const std::string& name : names) seen = seen || SameName(name, line.section);
    if (!seen) names.push_back(line.section);
  }
  return names;
}

std::vector<std::string> TIniFile::ReadSectionKeys(const std::string& section) const {
  std::vector<std::string> keys;
  int64_t header = FindSection(section);
  if (header < 0) return keys;
  int64_t end = SectionEnd(header);
  for (int64_t i = header + 1; i < end; ++i) {
    const TLine& line = fLines[static_cast<size_t>(i)];
    if (!line.isKey) continue;
    bool seen = false;
    for (const std::string& key : keys) seen = seen || SameName(key, line.key);
    if (!seen) keys.push_back(line.key);
  }
  return keys;
}

void TIniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
  TLine line;
  line.isKey = true;
  line.key = Trim(OneLine(key));
  line.raw = line.key + "=" + OneLine(value);
  fModified = true;
  int64_t header = FindSection(section);
  if (header < 0) {
    TLine head;
    head.isHeader = true;
    head.section = Trim(OneLine(section));
    head.raw = "[" + head.section + "]";
    fLines.push_back(std::move(head));
    fLines.push_back(std::move(line));
    return;
  }
  int64_t index = FindKey(header, key);
  if (index >= 0) {
    fLines[static_cast<size_t>(index)] = std::move(line);
    return;
  }
  // After the section's last non-blank line, so a blank line before the next
  // section stays where it was.
  int64_t insertAt = SectionEnd(header);
  while (insertAt > header + 1 && Trim(fLines[static_cast<size_t>(insertAt - 1)].raw).empty()) --insertAt;
  fLines.insert(fLines.begin() + insertAt, std::move(line));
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
  int64_t header = FindSection(section);
  while (header >= 0) {
    fLines.erase(fLines.begin() + header, fLines.begin() + SectionEnd(header));
    fModified = true;
    header = FindSection(section);
  }
}

void TIniFile::DeleteKey(const std::string& section, const std::string& key) {
  int64_t header = FindSection(section);
  if (header < 0) return;
  int64_t index = FindKey(header, key);
  while (index >= 0) {
    fLines.erase(fLines.begin() + index);
    fModified = true;
    index = FindKey(header, key);
  }
}

bool TIniFile::UpdateFile() {
  std::string content = fHasBom ? kBom : "";
  for (const TLine& line : fLines) {
    content += line.raw;
    content += fLineEnd;
  }
  if (!WriteFileAtomically(fFileName, content)) return false;
  fModified = false;
  return true;
}

}  // namespace qm
