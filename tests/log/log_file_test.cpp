/*
 * Checks WriteLogFileLine, which appends one time-stamped line to a named log file. The tests
 * cover the line format and escaping, skipping on empty input, rotation to a .old file once a size
 * cap is exceeded, and giving up quietly on paths it can't open. Each test writes into its own
 * temporary folder held by the fixture.
 */
#include "log/log_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/temp_folder.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

class LogFileTest : public ::testing::Test {
protected:
  test::TTempFolder fTemp;
  // Declared after fTemp, so the folder already exists when fDir and fFile are initialized;
  // members initialize in declaration order.
  const fs::path fDir = fTemp.Path();
  const std::string fFile = fTemp / "quillmoor.log";
  // 2024-03-05 14:07:09 local time.
  const TDateTime fTime = [] {
    TDateTime value = 0;
    TryEncodeDateTime(2024, 3, 5, 14, 7, 9, 0, value);
    return value;
  }();
};

TEST_F(LogFileTest, AppendsDatedLinesAndCreatesTheFile) {
  WriteLogFileLine(fFile, 0, "Server started.", fTime);
  // The CR LF inside the text are written as four-character escapes, so the file still holds
  // exactly two lines and the second can't pose as a separate entry.
  WriteLogFileLine(fFile, 0, "1.2.3.4> evil\r\nforged", fTime);
  const std::string stamp = DateTimeToText(fTime);
  ASSERT_FALSE(stamp.empty());
  EXPECT_EQ(test::ReadBytes(fFile), stamp + "> Server started.\r\n" + stamp + "> 1.2.3.4> evil\\x0D\\x0Aforged\r\n");
}

TEST_F(LogFileTest, EmptyNameOrTextWritesNothing) {
  WriteLogFileLine(fFile, 0, "", fTime);
  EXPECT_FALSE(fs::exists(fFile));
  WriteLogFileLine("", 0, "text", fTime);
  // With no file name, nothing is created anywhere in the folder.
  EXPECT_TRUE(fs::is_empty(fDir));
}

TEST_F(LogFileTest, RotatesToOldOnlyWhenTheFileIsLargerThanTheCap) {
  struct Row {
    const char* name;
    int64_t maxBytes;
    size_t existingBytes;
    bool rotates;
  };
  // Rotation needs strictly more bytes than the cap: 1001 over a cap of 1000 rotates, exactly 1000
  // does not, and a cap of 0 or below turns rotation off whatever the size.
  const Row rows[] = {
      {"over the cap", 1000, 1001, true},
      {"at the cap", 1000, 1000, false},
      {"no cap", 0, 100000, false},
      {"negative cap", -1, 100000, false},
  };
  const std::string oldName = fFile + ".old";
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string existing(row.existingBytes, 'x');
    test::WriteBytes(fFile, existing);
    test::WriteBytes(oldName, "older generation");
    // On rotation the current file replaces the previous .old content, and the new line starts a
    // fresh file.
    WriteLogFileLine(fFile, row.maxBytes, "next", fTime);
    const std::string line = FormatLogFileLine("next", fTime) + "\r\n";
    if (row.rotates) {
      EXPECT_EQ(test::ReadBytes(oldName), existing);
      EXPECT_EQ(test::ReadBytes(fFile), line);
    } else {
      EXPECT_EQ(test::ReadBytes(oldName), "older generation");
      EXPECT_EQ(test::ReadBytes(fFile), existing + line);
    }
  }
}

TEST_F(LogFileTest, UnwritableFileIsIgnored) {
  const std::string inMissingFolder = (fDir / "missing" / "x.log").string();
  WriteLogFileLine(inMissingFolder, 10, "line", fTime);
  EXPECT_FALSE(fs::exists(inMissingFolder));
  // Writing must neither replace nor remove the folder standing where the file should be.
  fs::create_directory(fFile);  // a folder where the file should be
  WriteLogFileLine(fFile, 0, "line", fTime);
  EXPECT_TRUE(fs::is_directory(fFile));
}

}  // namespace
}  // namespace qm
