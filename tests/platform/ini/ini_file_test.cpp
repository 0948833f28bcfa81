/*
 * Tests TIniFile against files written into a temporary folder. Reading is checked for case-blind
 * sections and keys, first occurrence winning, trimming and quote removal, numbers and booleans,
 * and long values. Writing is checked for in-place updates that keep line ends and other lines,
 * quoting that survives a round trip, deletions, and an UpdateFile that fails without touching the
 * old file.
 */
#include "platform/ini/ini_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/file_size_limit.h"
#include "tests/support/temp_folder.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

class IniFileTest : public ::testing::Test {
protected:
  std::string Write(const std::string& name, const std::string& content) {
    const std::string path = fTemp / name;
    test::WriteBytes(path, content);
    return path;
  }

  test::TTempFolder fTemp;
  // fDir is set from fTemp, so it must stay declared after fTemp.
  const fs::path fDir = fTemp.Path();
};

TEST_F(IniFileTest, ReadsStringsByTheSharedConventions) {
  const std::string path = Write("a.ini",
                                 "orphan=before any section\r\n"
                                 "[Main]\r\n"
                                 "Name = Quill  \r\n"
                                 "name=second occurrence\r\n"
                                 "double=\"  spaced  \"\r\n"
                                 "single='x'\r\n"
                                 "mixed=\"x'\r\n"
                                 "inner=a\"b\"c\r\n"
                                 "twice=\"\"x\"\"\r\n"
                                 "lone=\"\r\n"
                                 "empty=\r\n"
                                 "eq=a=b\r\n"
                                 "; note=comment\r\n"
                                 "[main]\r\n"
                                 "late=from the repeated section\r\n"
                                 "[ Other ]\r\n"
                                 "x=1\r\n");
  TIniFile ini(path);
  struct Row {
    const char* section;
    const char* key;
    const char* expected;
  };
  const Row rows[] = {
      {"main", "NAME", "Quill"},                  // case-blind, spaces dropped, first occurrence
      {"MAIN", "double", "  spaced  "},           // quotes protect spaces
      {"main", "single", "x"},                    // single quotes too
      {"main", "mixed", "\"x'"},                  // unmatched quotes stay
      {"main", "inner", "a\"b\"c"},               // quotes inside stay
      {"main", "twice", "\"x\""},                 // only one pair is removed
      {"main", "lone", "\""},                     // a lone quote is not a pair
      {"main", "empty", ""},                      // present but empty
      {"main", "eq", "a=b"},                      // the first "=" ends the key
      {"main", "late", "<default>"},              // the repeated section is not read
      {"main", "orphan", "<default>"},            // keys before any section belong nowhere
      {"main", "; note", "<default>"},            // comments are no keys
      {"other", "x", "1"},                        // spaces inside the brackets
      {"missing", "x", "<default>"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.section) + "/" + row.key);
    EXPECT_EQ(ini.ReadString(row.section, row.key, "<default>"), row.expected);
  }
  // An empty value still counts as present, while a key found only under the repeated [main] does
  // not.
  EXPECT_TRUE(ini.ValueExists("MAIN", "Empty"));
  EXPECT_FALSE(ini.ValueExists("main", "late"));
  // Section names keep their first spelling, the repeated [main] is not listed again, and the
  // spaces inside "[ Other ]" are dropped.
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Main", "Other"}));
  // Keys come in file order with their own case. Only the first "Name" is listed, and the comment
  // line is not.
  EXPECT_EQ(ini.ReadSectionKeys("main"),
            (std::vector<std::string>{"Name", "double", "single", "mixed", "inner", "twice", "lone", "empty", "eq"}));
}

TEST_F(IniFileTest, ReadsIntegersAndBooleans) {
  struct Row {
    const char* value;
    int32_t integer;  // with default 7
    int64_t int64;    // with default 7
    bool flagFalse;   // with default false
    bool flagTrue;    // with default true
  };
  // ReadInteger is 32-bit, so values out of its range give the default 7, while $FFFFFFFF keeps
  // its bit pattern as -1. ReadInt64 takes both, but "9223372036854775808" is one past its
  // maximum. ReadBool is true for any valid nonzero number, false for "0", and the default when
  // the text does not parse.
  const Row rows[] = {
      {"42", 42, 42, true, true},
      {"-5", -5, -5, true, true},
      {"+3", 3, 3, true, true},
      {"0", 0, 0, false, false},
      {" 8 ", 8, 8, true, true},
      {"\"9\"", 9, 9, true, true},
      {"$1F", 31, 31, true, true},
      {"0x1f", 31, 31, true, true},
      {"0X10", 16, 16, true, true},
      {"$FFFFFFFF", -1, 4294967295LL, true, true},
      {"$100000000", 7, 4294967296LL, true, true},
      {"2147483647", 2147483647, 2147483647LL, true, true},
      {"2147483648", 7, 2147483648LL, true, true},
      {"-2147483648", -2147483647 - 1, -2147483648LL, true, true},
      {"9223372036854775808", 7, 7, false, true},
      {"abc", 7, 7, false, true},
      {"12abc", 7, 7, false, true},
      {"1.5", 7, 7, false, true},
      {"true", 7, 7, false, true},
      {"$", 7, 7, false, true},
      {"0x", 7, 7, false, true},
      {"+-1", 7, 7, false, true},
      {"", 7, 7, false, true},
  };
  // Keys are built by appending: g++ 12 at -O3 raises a false -Wrestrict on "k" + std::to_string(i).
  auto keyOf = [](size_t i) { return std::string(1, 'k').append(std::to_string(i)); };
  std::string content = "[n]\n";
  // Key "k" followed by the index i holds rows[i].value, so each row is read back by its own
  // index.
  for (size_t i = 0; i < std::size(rows); ++i) content += keyOf(i) + "=" + rows[i].value + "\n";
  TIniFile ini(Write("n.ini", content));
  for (size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(std::string("value '") + rows[i].value + "'");
    const std::string key = keyOf(i);
    EXPECT_EQ(ini.ReadInteger("n", key, 7), rows[i].integer);
    EXPECT_EQ(ini.ReadInt64("n", key, 7), rows[i].int64);
    EXPECT_EQ(ini.ReadBool("n", key, false), rows[i].flagFalse);
    EXPECT_EQ(ini.ReadBool("n", key, true), rows[i].flagTrue);
  }
  // A missing key gives the default for every type.
  EXPECT_EQ(ini.ReadInteger("n", "missing", -3), -3);
  EXPECT_TRUE(ini.ReadBool("n", "missing", true));
}

TEST_F(IniFileTest, LongValuesReadWhole) {
  const std::string ascii(3000, 'a');
  const std::string accented = std::string(2046, 'b') + "\xC3\xA9" + "tail";
  // The values are 3000 and 2052 bytes long and must come back byte for byte; the quoted one loses
  // only its quotes.
  TIniFile ini(Write("long.ini", "[s]\nascii=" + ascii + "\naccented=" + accented + "\nquoted=\"" + ascii + "\"\n"));
  EXPECT_EQ(ini.ReadString("s", "ascii", ""), ascii);
  EXPECT_EQ(ini.ReadString("s", "accented", ""), accented);
  EXPECT_EQ(ini.ReadString("s", "quoted", ""), ascii);
}

TEST_F(IniFileTest, MissingFileReadsAsDefaultsAndIsCreatedByUpdate) {
  const std::string path = (fDir / "new.ini").string();
  TIniFile ini(path);
  // A missing file reads as empty; writes stay in memory until UpdateFile creates the file.
  EXPECT_EQ(ini.ReadString("s", "k", "def"), "def");
  EXPECT_EQ(ini.ReadInteger("s", "k", 5), 5);
  EXPECT_TRUE(ini.ReadSections().empty());
  ini.WriteInteger("s", "k", 12);
  ini.WriteBool("s", "on", true);
  ini.WriteBool("s", "off", false);
  ASSERT_TRUE(ini.UpdateFile());
  // A new file gets "\n" line ends, and booleans are written as 1 and 0.
  EXPECT_EQ(test::ReadBytes(path), "[s]\nk=12\non=1\noff=0\n");
  EXPECT_EQ(TIniFile(path).ReadInteger("S", "K", 0), 12);
}

TEST_F(IniFileTest, WritesUpdateTheFileInPlaceAndKeepEverythingElse) {
  const std::string path = Write("rooms.dat",
                                 "\xEF\xBB\xBF"
                                 "; rooms\r\n"
                                 "[common]\r\n"
                                 "count=1\r\n"
                                 "\r\n"
                                 "[room0]\r\n"
                                 "name=Family\r\n"
                                 "Subject = old\r\n"
                                 "subject=shadowed\r\n"
                                 "\r\n"
                                 "[extra]\r\n"
                                 "keep=me\r\n");
  TIniFile ini(path);
  ini.WriteString("ROOM0", "subject", "new");         // replaces the first occurrence where it stands
  // The expected text shows the value line replaced under the key's spelling from the call
  // ("subject", not "Subject"). The duplicate line below it is kept, each line break in the note
  // becomes a space, and the new section is appended without a blank line. The original line ends
  // and leading bytes stay as they were.
  ini.WriteInteger("common", "messages", 3);          // new key: end of its section, before the blank line
  ini.WriteString("room1", "name", "Work");           // new section at the end
  ini.WriteString("room1", "note", "a\r\n[common]\nx"); // line breaks cannot start new lines
  EXPECT_TRUE(ini.IsModified());
  ASSERT_TRUE(ini.UpdateFile());
  // IsModified stays true until an UpdateFile succeeds.
  EXPECT_FALSE(ini.IsModified());
  EXPECT_EQ(test::ReadBytes(path),
            "\xEF\xBB\xBF"
            "; rooms\r\n"
            "[common]\r\n"
            "count=1\r\n"
            "messages=3\r\n"
            "\r\n"
            "[room0]\r\n"
            "name=Family\r\n"
            "subject=new\r\n"
            "subject=shadowed\r\n"
            "\r\n"
            "[extra]\r\n"
            "keep=me\r\n"
            "[room1]\r\n"
            "name=Work\r\n"
            "note=a  [common] x\r\n");
  TIniFile again(path);
  EXPECT_EQ(again.ReadString("room0", "subject", ""), "new");
  EXPECT_EQ(again.ReadSections(), (std::vector<std::string>{"common", "room0", "extra", "room1"}));
}

TEST_F(IniFileTest, WrittenValuesReadBackUnchanged) {
  // Reading drops surrounding blanks and one pair of quotes; values that would lose them
  // (a quoted mask list, a chat subject in quotes) must still come back as they were written.
  const std::string values[] = {"  spaced  ", "\"quoted\"", "'single'", "\"*.a b\";\"*.c d\"", "tab\t",
                                "\"", "'", "\"x'", "plain", ""};
  auto keyOf = [](size_t i) { return std::string(1, 'v').append(std::to_string(i)); };
  const std::string path = (fDir / "round.ini").string();
  TIniFile ini(path);
  // The writer adds quotes only where reading would otherwise change the value. The empty value
  // reads back as "" because the key exists.
  for (size_t i = 0; i < std::size(values); ++i) ini.WriteString("s", keyOf(i), values[i]);
  ASSERT_TRUE(ini.UpdateFile());
  const TIniFile again(path);
  for (size_t i = 0; i < std::size(values); ++i) {
    SCOPED_TRACE("value '" + values[i] + "'");
    EXPECT_EQ(again.ReadString("s", keyOf(i), "<default>"), values[i]);
  }
  // Index 8 of values is "plain".
  EXPECT_NE(test::ReadBytes(path).find("\nv8=plain\n"), std::string::npos)
      << "a value needing no quotes is written as it is";
}

TEST_F(IniFileTest, EraseSectionAndDeleteKeyRemoveEveryOccurrence) {
  const std::string path = Write("e.ini", "[a]\nx=1\nX=2\ny=3\n[b]\nz=4\n[A]\nw=5\n");
  TIniFile ini(path);
  // The lookup is case-blind, so both "x" and "X" go.
  ini.DeleteKey("a", "x");
  EXPECT_FALSE(ini.ValueExists("a", "x"));
  EXPECT_EQ(ini.ReadString("a", "y", ""), "3");
  // Both [a] and [A] are removed, leaving only [b].
  ini.EraseSection("A");
  EXPECT_FALSE(ini.SectionExists("a"));
  ASSERT_TRUE(ini.UpdateFile());
  EXPECT_EQ(test::ReadBytes(path), "[b]\nz=4\n");
}

TEST_F(IniFileTest, FailedUpdateLeavesTheOldFileIntact) {
  const std::string old = "[s]\nk=old\n";
  const std::string path = Write("keep.ini", old);
  TIniFile ini(path);
  ini.WriteString("s", "k", std::string(4096, 'n'));
  {
    // While the limit is in force, writing the 4096-byte value fails, so UpdateFile returns false.
    test::TFileSizeLimit limit(64);
    EXPECT_FALSE(ini.UpdateFile());
  }
  EXPECT_EQ(test::ReadBytes(path), old);
  // The one entry is keep.ini itself.
  EXPECT_EQ(std::distance(fs::directory_iterator(fDir), fs::directory_iterator()), 1);  // no temporary left
  // The unsaved change is still pending after the failure.
  EXPECT_TRUE(ini.IsModified());

  TIniFile nowhere((fDir / "no-such-folder" / "x.ini").string());
  nowhere.WriteString("s", "k", "v");
  // A target folder that does not exist also makes UpdateFile fail.
  EXPECT_FALSE(nowhere.UpdateFile());
}

}  // namespace
}  // namespace qm
