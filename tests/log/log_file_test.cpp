#include "log/log_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace qm {
namespace {

namespace fs = std::filesystem;

class LogFileTest : public ::testing::Test {
protected:
  void SetUp() override {
    fDir = fs::temp_directory_path() /
           ("log-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(fDir);
    fs::create_directories(fDir);
    fFile = (fDir / "quillmoor.log").string();
  }
  void TearDown() override { fs::remove_all(fDir); }

  static void Put(const std::string& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
  }

  fs::path fDir;
  std::string fFile;
  // 2024-03-05 14:07:09 local time.
  const TDateTime fTime = [] {
    TDateTime value = 0;
    TryEncodeDateTime(2024, 3, 5, 14, 7, 9, 0, value);
    return value;
  }();
};

TEST_F(LogFileTest, AppendsDatedLinesAndCreatesTheFile) {
  WriteLogFileLine(fFile, 0, "Server started.", fTime);
  WriteLogFileLine(fFile, 0, "1.2.3.4> evil\r\nforged", fTime);
  const std::string stamp = DateTimeToText(fTime);
  ASSERT_FALSE(stamp.empty());
  EXPECT_EQ(Read(fFile), stamp + "> Server started.\r\n" + stamp + "> 1.2.3.4> evil\\x0D\\x0Aforged\r\n");
}

TEST_F(LogFileTest, EmptyNameOrTextWritesNothing) {
  WriteLogFileLine(fFile, 0, "", fTime);
  EXPECT_FALSE(fs::exists(fFile));
  WriteLogFileLine("", 0, "text", fTime);
  EXPECT_TRUE(fs::is_empty(fDir));
}

TEST_F(LogFileTest, RotatesToOldOnlyWhenTheFileIsLargerThanTheCap) {
  struct Row {
    const char* name;
    int64_t maxBytes;
    size_t existingBytes;
    bool rotates;
  };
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
    Put(fFile, existing);
    Put(oldName, "older generation");
    WriteLogFileLine(fFile, row.maxBytes, "next", fTime);
    const std::string line = FormatLogFileLine("next", fTime) + "\r\n";
    if (row.rotates) {
      EXPECT_EQ(Read(oldName), existing);
      EXPECT_EQ(Read(fFile), line);
    } else {
      EXPECT_EQ(Read(oldName), "older generation");
      EXPECT_EQ(Read(fFile), existing + line);
    }
  }
}

TEST_F(LogFileTest, UnwritableFileIsIgnored) {
  const std::string inMissingFolder = (fDir / "missing" / "x.log").string();
  WriteLogFileLine(inMissingFolder, 10, "line", fTime);
  EXPECT_FALSE(fs::exists(inMissingFolder));
  fs::create_directory(fFile);  // a folder where the file should be
  WriteLogFileLine(fFile, 0, "line", fTime);
  EXPECT_TRUE(fs::is_directory(fFile));
}

}  // namespace
}  // namespace qm
