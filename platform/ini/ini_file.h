#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace qm {

// An INI file (section headers in square brackets, key=value lines), UTF-8.
//
// The constructor reads the whole file; a missing or unreadable file reads as
// empty, so every Read* gives its default. Reading follows one convention for
// every file of the program:
//  - section and key names are compared ignoring ASCII case; the first
//    occurrence of a section, and of a key within it, is the one that counts;
//  - spaces and tabs around a value are dropped, then one pair of matching
//    single or double quotes around the whole value is removed; a value of
//    any length reads whole (a cut would lose what a long value holds, an
//    account's folders or a chat message, at the next save);
//  - integers are decimal or hexadecimal with a "$" or "0x" prefix; anything
//    else (or a number out of range) gives the default;
//  - Booleans are integers: any non-zero number is true, a non-number gives
//    the default. They are written as "1" and "0".
//
// Writes change the copy in memory only; UpdateFile() puts it on disk. A write
// replaces the key's line where it stands (or adds the key at the end of its
// section, or the section at the end of the file), so every other section,
// key, comment and blank line of the file survives. UpdateFile() writes a
// temporary file beside the target, flushes it and renames it over the old
// one: a failed or interrupted save leaves the old file as it was.
//
// Line breaks inside written values and names would let a value forge other
// keys or sections when read back, so CR and LF in them are written as spaces.
// A value with blanks at either end, or wrapped in a pair of quotes, is written
// inside one more pair of double quotes, so it reads back unchanged.
//
// One object belongs to one thread at a time; it holds no process-wide state.
class TIniFile {
public:
  explicit TIniFile(std::string fileName);

  const std::string& FileName() const { return fFileName; }

  std::string ReadString(const std::string& section, const std::string& key, const std::string& def) const;
  int32_t ReadInteger(const std::string& section, const std::string& key, int32_t def) const;
  int64_t ReadInt64(const std::string& section, const std::string& key, int64_t def) const;
  bool ReadBool(const std::string& section, const std::string& key, bool def) const;

  bool SectionExists(const std::string& section) const;
  bool ValueExists(const std::string& section, const std::string& key) const;
  // Section names in file order, each once (first spelling).
  std::vector<std::string> ReadSections() const;
  // Key names of a section in file order, each once (first spelling).
  std::vector<std::string> ReadSectionKeys(const std::string& section) const;

  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, int32_t value);
  void WriteInt64(const std::string& section, const std::string& key, int64_t value);
  void WriteBool(const std::string& section, const std::string& key, bool value);
  // Removes every occurrence of the section with its keys.
  void EraseSection(const std::string& section);
  // Removes every line of the key in the section's first occurrence.
  void DeleteKey(const std::string& section, const std::string& key);

  // Writes the copy in memory to the file (creating it when missing). False
  // when it could not be written; the old file is then untouched.
  bool UpdateFile();
  bool IsModified() const { return fModified; }

private:
  struct TLine {
    std::string raw;  // the line as read or written, without its line end
    std::string key;  // for a key line: the trimmed key name; else empty
    bool isKey = false;
  };
  // A section header and the lines up to the next header. Section 0 holds the
  // lines before the first header; it has no name and is never found.
  struct TSection {
    std::string name;
    std::string headerRaw;
    std::vector<TLine> lines;
    // Case-folded key -> index in lines of its first occurrence.
    std::unordered_map<std::string, size_t> keyIndex;
  };

  // Index of the section's first occurrence in fSections, or -1.
  int64_t FindSection(const std::string& section) const;
  // Index of the key's first line in the section, or -1.
  static int64_t FindKey(const TSection& section, const std::string& key);
  static void IndexKeys(TSection& section);
  void IndexSections();
  bool RawValue(const std::string& section, const std::string& key, std::string& value) const;

  std::string fFileName;
  std::vector<TSection> fSections;
  // Case-folded section name -> index in fSections of its first occurrence.
  std::unordered_map<std::string, size_t> fSectionIndex;
  std::string fLineEnd = "\n";
  bool fHasBom = false;
  bool fModified = false;
};

// A value as it is written after "key=": line breaks become spaces, and a value that reading would change
// (blanks at either end, or one pair of matching quotes around it) goes inside one more pair of double quotes,
// so that it reads back exactly as given. For writers that build a whole INI text themselves.
std::string IniValueText(const std::string& value);

}  // namespace qm
