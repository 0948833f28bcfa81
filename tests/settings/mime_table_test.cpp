/*
 * Tests GetMimeType over the mimelist setting, loading and saving the table file, reading shared
 * MIME database glob files, and the built-in table. The fixture resets settings and sets Mainpath
 * to a temp folder, where the tests expect the table file next to the settings file. The mimelist
 * text holds "extension=type;" entries; lookup ignores case, and the first matching entry wins.
 */
#include "settings/mime_table.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "settings/settings.h"
#include "tests/support/temp_folder.h"
#include "util/text_list.h"
#include "util/text_search.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

class MimeTableTest : public ::testing::Test {
protected:
  void SetUp() override {
    InitSettings();
    // Mainpath is stored with a trailing slash.
    WriteSetting(&TSettings::Mainpath, fDir.string() + "/");
  }
  void TearDown() override { InitSettings(); }

  std::string Put(const std::string& name, const std::string& content) {
    const std::string path = fTemp / name;
    test::WriteBytes(path, content);
    return path;
  }

  test::TTempFolder fTemp;
  const fs::path fDir = fTemp.Path();
};

// The lookup as a plain walk over the table: the first entry whose extension
// equals the lower-cased argument, ignoring case.
std::string LinearMimeType(const TStringList& entries, const std::string& extension) {
  // Lower-casing both the argument and each key makes the comparison ignore case. Entries without
  // '=' are skipped, and the type is everything after the first '='.
  const std::string wanted = LowerCaseText(extension);
  for (const std::string& entry : entries) {
    size_t eq = entry.find('=');
    if (eq != std::string::npos && LowerCaseText(entry.substr(0, eq)) == wanted) return entry.substr(eq + 1);
  }
  return "";
}

TEST_F(MimeTableTest, LooksUpExtensionsByTheTableRules) {
  struct Row {
    const char* mimelist;
    const char* extension;
    const char* type;
  };
  const Row rows[] = {
      {".jpg=image/jpeg;", ".JPG", "image/jpeg"},
      {".JPEG=image/jpeg;", ".jpeg", "image/jpeg"},
      {"jpg=image/jpeg;", ".jpg", ""},                     // callers always pass the dot
      {".txt=first;.TXT=second;", ".txt", "first"},         // the first entry counts
      {"=text/plain;.txt=x;", "", "text/plain"},            // names without an extension
      {".txt=x;", "", ""},
      {"junk;.a=x=y;", ".a", "x=y"},                        // no "=": skipped; type after the first "="
      {".a=x;.b=y", ".b", ""},                              // a final piece without ";" is no entry
      {"", ".html", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.mimelist) + " / " + row.extension);
    WriteSetting(&TSettings::mimelist, row.mimelist);
    EXPECT_EQ(GetMimeType(row.extension), row.type);
  }
}

TEST_F(MimeTableTest, PreparedMapAnswersLikeTheLinearRuleOverTheBuiltInTable) {
  // Appending ".HTML=shadowed" after the built-in ".html" tests that the first entry wins over a
  // later one differing only in case. Appending "=none" tests the empty extension.
  const std::string mimelist = ListToText(BuiltInMimeTable()) + ".HTML=shadowed;=none;";
  WriteSetting(&TSettings::mimelist, mimelist);
  const TStringList entries = TextToList(mimelist);
  size_t checked = 0;
  for (const std::string& entry : entries) {
    const std::string ext = entry.substr(0, entry.find('='));
    // Each extension is probed as stored and upper-cased, so every entry gives two checks against
    // the linear rule.
    for (const std::string& probe : {ext, UpperCaseText(ext)}) {
      SCOPED_TRACE(probe);
      EXPECT_EQ(GetMimeType(probe), LinearMimeType(entries, probe));
      ++checked;
    }
  }
  // Ensures the loop really ran over a table of some size, not an empty one.
  EXPECT_GT(checked, 20u);
  EXPECT_EQ(GetMimeType(".html"), "text/html");
}

TEST_F(MimeTableTest, LoadsTheTableFileIncludingALastLineWithoutLineEnd) {
  // Both CRLF and LF line ends are accepted, the last line counts without a line end, and each
  // loaded entry is stored with its own trailing ';'.
  Put(kMimeFileName, ".txt=text/plain\r\n.md=text/markdown\n.Last=app/last");
  LoadSettings((fDir / kSettingsFileName).string());
  EXPECT_EQ(ReadSetting(&TSettings::mimelist), ".txt=text/plain;.md=text/markdown;.Last=app/last;");
  EXPECT_EQ(GetMimeType(".last"), "app/last");
  // A table file replaces the built-in table as a whole; nothing is merged.
  EXPECT_EQ(GetMimeType(".html"), "");  // the file replaces the built-in table
}

TEST_F(MimeTableTest, MissingFileGivesTheBuiltInTableWhichTheNextSaveWrites) {
  const std::string settingsFile = (fDir / kSettingsFileName).string();
  LoadSettings(settingsFile);
  EXPECT_EQ(GetMimeType(".HTML"), "text/html");
  EXPECT_EQ(GetMimeType(".jpg"), "image/jpeg");
  const std::string mimeFile = (fDir / kMimeFileName).string();
  EXPECT_FALSE(fs::exists(mimeFile));
  // The first save writes the built-in table to the table file, and reading it back gives the same
  // entries.
  ASSERT_TRUE(SaveSettings(settingsFile));
  EXPECT_EQ(LoadMimeTable(mimeFile), BuiltInMimeTable());
}

TEST_F(MimeTableTest, ReadsSimpleGlobsOfTheSharedMimeDatabase) {
  const std::string globs2 = Put("globs2",
                                 "# generated\n"
                                 "80:text/html:*.html\n"
                                 "60:application/x-sharedlib:*.so.[0-9]*\n"
                                 "50:application/xhtml+xml:*.html\n"
                                 "50:text/x-c++src:*.C:cs\n"
                                 "50:text/x-c++src:*.C\n"
                                 "50:text/x-csrc:*.c:cs\n"
                                 "50:text/x-csrc:*.c\n"
                                 "50:image/jpeg:*.JPG\n"
                                 "50:text/x-readme:README*\n"
                                 "50:application/x-compressed-tar:*.tar.gz\n"
                                 "50:broken\n"
                                 "50:text/x-makefile:makefile\n"
                                 "10:text/x-any:*.\n"
                                 "40:text/x-java:*.java");
  // The true argument selects the weighted "weight:type:glob[:flags]" form. Only globs of the form
  // "*.extension" give entries, with the extension lower-cased and kept with several dots, and one
  // type per extension. Lines with a character class, no leading "*.", an empty extension or too
  // few fields give nothing. The last line counts without a line end.
  EXPECT_EQ(ReadMimeGlobs(globs2, true),
            (std::vector<std::string>{".html=text/html", ".c=text/x-csrc", ".jpg=image/jpeg",
                                      ".tar.gz=application/x-compressed-tar", ".java=text/x-java"}));

  const std::string globs =
      Put("globs", "# old form\r\ntext/html:*.html\r\ntext/x-other:*.html\r\naudio/mpeg:*.mp3\r\n");
  // The false argument reads the older "type:glob" form with CRLF line ends, where the first line
  // for an extension wins. A missing file gives an empty list.
  EXPECT_EQ(ReadMimeGlobs(globs, false), (std::vector<std::string>{".html=text/html", ".mp3=audio/mpeg"}));
  EXPECT_TRUE(ReadMimeGlobs((fDir / "missing").string(), true).empty());
}

// Because lookup lower-cases its argument, each built-in entry is reachable only if its extension
// is lower-case, starts with a dot and appears once. This test checks all three, plus a non-empty
// type.
TEST_F(MimeTableTest, BuiltInTableHasOneLowerCaseEntryPerExtension) {
  const std::vector<std::string> table = BuiltInMimeTable();
  ASSERT_FALSE(table.empty());
  std::set<std::string> seen;
  for (const std::string& entry : table) {
    SCOPED_TRACE(entry);
    const size_t eq = entry.find('=');
    ASSERT_NE(eq, std::string::npos);
    const std::string ext = entry.substr(0, eq);
    EXPECT_EQ(ext[0], '.');
    EXPECT_EQ(ext, LowerCaseText(ext));
    EXPECT_FALSE(entry.substr(eq + 1).empty());
    EXPECT_TRUE(seen.insert(ext).second);
  }
}

}  // namespace
}  // namespace qm
