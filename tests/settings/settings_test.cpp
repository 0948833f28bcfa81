/*
 * Tests the settings store. Values are zero or empty after InitSettings, and defaults fill in when
 * the settings file is missing. Bad numbers fall back to their defaults, and every stored setting
 * survives a save and load. Save keeps foreign sections and appends keys in table order, the
 * run-only port override is never written, and a failed save leaves the old files. CopySettings
 * takes a snapshot, while ApplySettings and WriteSetting change the live values that SaveSettings
 * writes.
 */
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/ini/ini_file.h"
#include "settings/mime_table.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/temp_folder.h"
#include "util/text_list.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

class SettingsTest : public ::testing::Test {
protected:
  void SetUp() override {
    InitSettings();
    WriteSetting(&TSettings::Mainpath, fDir.string() + "/");
  }
  void TearDown() override { InitSettings(); }

  test::TTempFolder fTemp;
  const fs::path fDir = fTemp.Path();
  // Members are initialized in declaration order, so fTemp exists before fDir and the two file
  // paths are derived from it.
  const std::string fSettingsFile = fTemp / kSettingsFileName;
  const std::string fMimeFile = fTemp / kMimeFileName;
};

TEST_F(SettingsTest, FieldsAreEmptyUntilLoaded) {
  TSettingsValues values = CopySettings();
  // Before LoadSettings, no defaults have been applied.
  EXPECT_EQ(values.Port, 0);
  EXPECT_EQ(values.ServerName, "");
  EXPECT_FALSE(values.StartOnStartup);
  EXPECT_EQ(values.mimelist, "");
}

TEST_F(SettingsTest, MissingFileGivesTheDefaults) {
  LoadSettings(fSettingsFile);
  TSettingsValues s = CopySettings();
  EXPECT_EQ(s.Port, 80);
  EXPECT_EQ(s.SessionTimeout, 120000);
  EXPECT_EQ(s.maxConnections, 100);
  EXPECT_EQ(s.thumbwidth, 180);
  EXPECT_EQ(s.thumbheight, 180);
  EXPECT_EQ(s.LogLines, 0);
  EXPECT_EQ(s.ServerName, "Quillmoor");
  EXPECT_EQ(s.dontlog, "*.bmp;*.gif;*.jpg");
  EXPECT_EQ(s.deniedfiles, "*.EXE;*.DLL");
  EXPECT_EQ(s.allowedfiles, "");
  EXPECT_EQ(s.Font_Title, "<font face=\"Verdana\" size=5 color=#ffffff>");
  EXPECT_EQ(s.Color_Header, "#cccccc");
  EXPECT_EQ(s.Background, "#efefef");
  EXPECT_FALSE(s.StartOnStartup);
  EXPECT_FALSE(s.previewpictures);
  // Loading leaves the Mainpath set by the fixture untouched.
  EXPECT_EQ(s.Mainpath, fDir.string() + "/");  // not a stored setting
  // No table file: the built-in table, not yet written to disk.
  EXPECT_EQ(TextToList(s.mimelist), BuiltInMimeTable());
  // Loading alone never writes the table file.
  EXPECT_FALSE(fs::exists(fMimeFile));
}

TEST_F(SettingsTest, BadNumbersGiveTheirDefaultsAndOthersAreRead) {
  test::WriteBytes(fSettingsFile,
      "[Settings]\r\n"
      "port=abc\r\n"
      "SessionTimeout=$EA60\r\n"
      "maxconnections=\"25\"\r\n"
      "thumbwidth=12.5\r\n"
      "previewpictures=2\r\n"
      "startonstartup=yes\r\n"
      "servername=  My server  \r\n");
  LoadSettings(fSettingsFile);
  TSettingsValues s = CopySettings();
  // "abc" and "12.5" are not whole numbers and fall back to the defaults. The quotes around 25 are
  // stripped, and the $ form is read as hex, giving 60000. A nonzero number counts as true while a
  // word like "yes" counts as false, and servername is trimmed.
  EXPECT_EQ(s.Port, 80);
  EXPECT_EQ(s.SessionTimeout, 60000);
  EXPECT_EQ(s.maxConnections, 25);
  EXPECT_EQ(s.thumbwidth, 180);
  EXPECT_TRUE(s.previewpictures);
  EXPECT_FALSE(s.StartOnStartup);
  EXPECT_EQ(s.ServerName, "My server");
}

TEST_F(SettingsTest, EveryStoredSettingSurvivesARoundTrip) {
  // Values unlike every default, derived from the settings table itself.
  TSettingsValues changed = CopySettings();
  int32_t number = 1000;
// QM_STORED_SETTINGS expands the given macro once per stored setting with its kind, field, key and
// default. Here each field gets a fresh value: bools become true, numbers count up from 1000, and
// strings become the key plus " value". The lambda is declared after the macro but before the
// expansion, which is all the macro text needs.
#define QM_CHANGE_SETTING(kind, field, key, def) Change(changed.field, std::string(key) + " value", number++);
  auto Change = [](auto& field, const std::string& text, int32_t n) {
    using T = std::decay_t<decltype(field)>;
    if constexpr (std::is_same_v<T, bool>) {
      field = true;
    } else if constexpr (std::is_same_v<T, int32_t>) {
      field = n;
    } else {
      field = text;
    }
  };
  QM_STORED_SETTINGS(QM_CHANGE_SETTING)
#undef QM_CHANGE_SETTING
  changed.mimelist = ".q=text/x-q;.r=text/x-r;";
  // Setting the override here lets the test confirm that saving ignores it.
  changed.PortOverride = 9999;
  ApplySettings(changed);
  ASSERT_TRUE(SaveSettings(fSettingsFile));

  // InitSettings clears everything, so Mainpath is written again before loading, as SetUp does.
  InitSettings();
  WriteSetting(&TSettings::Mainpath, fDir.string() + "/");
  LoadSettings(fSettingsFile);
  TSettingsValues loaded = CopySettings();
#define QM_COMPARE_SETTING(kind, field, key, def) EXPECT_EQ(loaded.field, changed.field) << key;
  QM_STORED_SETTINGS(QM_COMPARE_SETTING)
#undef QM_COMPARE_SETTING
  EXPECT_EQ(loaded.mimelist, changed.mimelist);
  // The table file holds one entry per line, each ending in CRLF, with no ';'.
  EXPECT_EQ(test::ReadBytes(fMimeFile), ".q=text/x-q\r\n.r=text/x-r\r\n");
  // The run-only port is never stored.
  EXPECT_EQ(loaded.PortOverride, 0);
  EXPECT_EQ(loaded.Port, changed.Port);
  EXPECT_EQ(test::ReadBytes(fSettingsFile).find("9999"), std::string::npos);
}

TEST_F(SettingsTest, SaveWritesTheSettingsSectionInOrderAndKeepsOtherSections) {
  // The lower-case "[settings]" section is reused as the settings section, its unknown key is
  // kept, and missing keys are appended after it in table order.
  test::WriteBytes(fSettingsFile, "[mine]\nkeep=1\n[settings]\nport=8080\nunknown=x\n");
  LoadSettings(fSettingsFile);
  WriteSetting(&TSettings::StartOnStartup, true);
  ASSERT_TRUE(SaveSettings(fSettingsFile));
  const std::string text = test::ReadBytes(fSettingsFile);
  EXPECT_EQ(text.rfind("[mine]\nkeep=1\n[settings]\nport=8080\nunknown=x\nservername=Quillmoor\nlogofile=\n"
                       "startonstartup=1\nstartminimized=0\nsessiontimeout=120000\n",
                       0),
            0u)
      << text;
  EXPECT_NE(text.find("\ndenied_files=*.EXE;*.DLL\n"), std::string::npos) << text;
}

TEST_F(SettingsTest, ServerPortPrefersTheRunOnlyOverride) {
  LoadSettings(fSettingsFile);
  EXPECT_EQ(ServerPort(), 80);
  WriteSetting(&TSettings::PortOverride, 8080);
  EXPECT_EQ(ServerPort(), 8080);
  ASSERT_TRUE(SaveSettings(fSettingsFile));
  // The file gets Port, not the override that ServerPort reported.
  EXPECT_EQ(TIniFile(fSettingsFile).ReadInteger("settings", "port", 0), 80);
}

TEST_F(SettingsTest, FailedSaveLeavesBothOldFilesIntact) {
  const std::string oldSettings = "[settings]\nport=81\n";
  const std::string oldMime = ".a=text/a\r\n";
  test::WriteBytes(fSettingsFile, oldSettings);
  test::WriteBytes(fMimeFile, oldMime);
  LoadSettings(fSettingsFile);
  // The 503-byte table cannot fit under the 32-byte limit set below.
  WriteSetting(&TSettings::mimelist, std::string(".b=") + std::string(500, 'b') + ";");
  {
    test::TFileSizeLimit limit(32);
    // With the limit in place the settings file cannot be written either, so the save fails and
    // neither old file is touched.
    EXPECT_FALSE(SaveSettings(fSettingsFile));
  }
  EXPECT_EQ(test::ReadBytes(fSettingsFile), oldSettings);
  EXPECT_EQ(test::ReadBytes(fMimeFile), oldMime);

  // The settings fit but the table does not: the table's old file stays, the
  // save still counts as done, and the table is written at the next save.
  test::WriteBytes(fSettingsFile, "");
  {
    test::TFileSizeLimit limit(4096);
    WriteSetting(&TSettings::mimelist, ".b=" + std::string(5000, 'b') + ";");
    EXPECT_TRUE(SaveSettings(fSettingsFile));
  }
  EXPECT_EQ(test::ReadBytes(fMimeFile), oldMime);
  EXPECT_EQ(TIniFile(fSettingsFile).ReadInteger("settings", "port", 0), 81);
  // With no limit in force, the table that failed last time is written now.
  ASSERT_TRUE(SaveSettings(fSettingsFile));
  EXPECT_EQ(test::ReadBytes(fMimeFile), ".b=" + std::string(5000, 'b') + "\r\n");
  // The two entries are the settings file and the table file.
  EXPECT_EQ(std::distance(fs::directory_iterator(fDir), fs::directory_iterator()), 2);  // no temporaries left
}

}  // namespace
}  // namespace qm
