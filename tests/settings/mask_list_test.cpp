/*
 * Tests splitting of mask lists, matching names against them, and the file filters built on the
 * settings. A list is split on semicolons or whitespace, and masks may be quoted. The fixture
 * resets settings before and after each test so values from WriteSetting do not leak.
 * IsFileAllowed lets a match in the allowed list win over a match in the denied list, and
 * IsLogSuppressed uses the dontlog masks.
 */
#include "settings/mask_list.h"

#include <gtest/gtest.h>

#include "settings/file_filters.h"
#include "settings/settings.h"

namespace qm {
namespace {

using Masks = std::vector<std::string>;

TEST(SplitMaskList, FollowsTheSplittingRules) {
  struct Row {
    std::string text;
    Masks masks;
  };
  // Rules the rows pin down. Whitespace separates like ';', but runs of it give no empty masks.
  // Each ';' ends a mask, even an empty one, and a trailing ';' adds an empty last mask unless
  // only whitespace follows it. Inside quotes, '""' gives one quote. A closing quote ends the mask
  // even without a separator, an unterminated quote runs to the end, and the text stops at a NUL.
  const Row rows[] = {
      {"", {}},
      {"   ", {}},
      {"*.bmp;*.gif;*.jpg", {"*.bmp", "*.gif", "*.jpg"}},
      {"*.exe *.dll", {"*.exe", "*.dll"}},
      {"  *.exe \t\r\n *.dll  ", {"*.exe", "*.dll"}},
      {"*.exe ; *.dll", {"*.exe", "*.dll"}},
      {"*.exe;", {"*.exe", ""}},
      {"*.exe;  ", {"*.exe"}},
      {"a;;b", {"a", "", "b"}},
      {";", {"", ""}},
      {";a", {"", "a"}},
      {"\"my file.txt\";*.tmp", {"my file.txt", "*.tmp"}},
      {"\"a;b\" c", {"a;b", "c"}},
      {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
      {"\"unterminated mask", {"unterminated mask"}},
      {"\"\";x", {"", "x"}},
      {"\"ab\"cd", {"ab", "cd"}},
      {std::string("a;b\0;c", 6), {"a", "b"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("list '" + row.text + "'");
    EXPECT_EQ(SplitMaskList(row.text), row.masks);
  }
}

TEST(MatchesMaskList, IgnoresCaseAndEmptyMasksMatchOnlyEmptyNames) {
  // Case is ignored, but the whole name must match, so a.jpg.txt fails against *.jpg.
  EXPECT_TRUE(MatchesMaskList("*.JPG", "/srv/pictures/a.jpg"));
  EXPECT_FALSE(MatchesMaskList("*.jpg", "/srv/a.jpg.txt"));
  // The empty mask between the two semicolons matches only an empty name.
  EXPECT_FALSE(MatchesMaskList("a;;b", "c"));
  EXPECT_TRUE(MatchesMaskList("a;;b", ""));
  // SplitMaskList of "" yields no masks at all, unlike ";", which yields two empty ones.
  EXPECT_FALSE(MatchesMaskList("", ""));  // an empty list holds no mask at all
}

class FileFiltersTest : public ::testing::Test {
protected:
  void SetUp() override { InitSettings(); }
  void TearDown() override { InitSettings(); }
};

TEST_F(FileFiltersTest, AllowedMasksOverrideDeniedOnes) {
  struct Row {
    const char* allowed;
    const char* denied;
    const char* name;
    bool allowed_result;
  };
  const Row rows[] = {
      {"", "*.EXE;*.DLL", "setup.exe", false},
      {"", "*.EXE;*.DLL", "/srv/share/lib.Dll", false},
      {"", "*.EXE;*.DLL", "notes.txt", true},
      {"", "*.EXE;*.DLL", "setup.exe.txt", true},
      {"*.exe", "*.EXE;*.DLL", "setup.exe", true},
      {"*.exe", "*.EXE;*.DLL", "lib.dll", false},
      {"", "*.exe *.dll", "setup.exe", false},
      {"", "*.exe *.dll", "lib.dll", false},
      {"", "", "setup.exe", true},
      {"", "*", "anything", false},
      {"\"my setup.exe\"", "*.exe", "my setup.exe", true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.allowed) + " | " + row.denied + " | " + row.name);
    WriteSetting(&TSettings::allowedfiles, row.allowed);
    WriteSetting(&TSettings::deniedfiles, row.denied);
    EXPECT_EQ(IsFileAllowed(row.name), row.allowed_result);
  }
}

TEST_F(FileFiltersTest, LogSuppressionFollowsDontLogMasks) {
  struct Row {
    const char* dontlog;
    const char* name;
    bool suppressed;
  };
  const Row rows[] = {
      {"*.bmp;*.gif;*.jpg", "/home/anna/Pictures/a.JPG", true},
      {"*.bmp;*.gif;*.jpg", "/home/anna/a.png", false},
      {"", "a.jpg", false},
      {"", "", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.dontlog) + " | " + row.name);
    WriteSetting(&TSettings::dontlog, row.dontlog);
    EXPECT_EQ(IsLogSuppressed(row.name), row.suppressed);
  }
}

}  // namespace
}  // namespace qm
