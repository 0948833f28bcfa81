#include "util/special_folders.h"

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"
#include "util/file_system.h"

namespace qm {
namespace {

// Points HOME and the XDG folders at a scratch folder, and clears the data-folder choices.
class SpecialFolders : public ::testing::Test {
  protected:
    test::TTempFolder fHome;
    test::TScopedEnv fHomeEnv{"HOME", fHome.Path()};
    test::TScopedEnv fDataEnv{"XDG_DATA_HOME", std::nullopt};
    test::TScopedEnv fDocumentsEnv{"XDG_DOCUMENTS_DIR", std::nullopt};
    test::TScopedEnv fDataDirEnv{"QUILLMOOR_DATA_DIR", std::nullopt};

    void SetUp() override { SetDataFolderOverride(""); }
    void TearDown() override { SetDataFolderOverride(""); }
};

TEST_F(SpecialFolders, MapToTheXdgFolders) {
    EXPECT_EQ(SpecialFolderPath(kCsidlAppData), fHome / ".local/share");
    EXPECT_EQ(SpecialFolderPath(kCsidlCommonAppData), fHome / ".local/share");
    EXPECT_EQ(SpecialFolderPath(kCsidlPersonal), fHome.Path());  // no Documents folder yet
    ASSERT_TRUE(CreateFolderPath(fHome / "Documents"));
    EXPECT_EQ(SpecialFolderPath(kCsidlPersonal), fHome / "Documents");
    EXPECT_EQ(SpecialFolderPath(kCsidlDrives), "/");
    EXPECT_EQ(SpecialFolderPath(0x7F), "");
    {
        test::TScopedEnv data("XDG_DATA_HOME", fHome / "data/");
        EXPECT_EQ(SpecialFolderPath(kCsidlAppData), fHome / "data");
    }
    test::TScopedEnv relative("XDG_DATA_HOME", std::string("relative/data"));  // ignored, as XDG says
    EXPECT_EQ(SpecialFolderPath(kCsidlAppData), fHome / ".local/share");
}

TEST_F(SpecialFolders, DataFolderFollowsOverrideThenEnvironmentThenXdg) {
    const std::string standard = ProgramDataFolder("Quillmoor", "", false, true);
    EXPECT_EQ(standard, fHome / ".local/share/Quillmoor");
    EXPECT_TRUE(IsFolder(standard));

    test::TScopedEnv env("QUILLMOOR_DATA_DIR", fHome / "from-env/");
    EXPECT_EQ(ProgramDataFolder("Quillmoor", "", false, false), fHome / "from-env");
    EXPECT_FALSE(IsFolder(fHome / "from-env"));  // not created without create

    SetDataFolderOverride(fHome / "from-flag");
    EXPECT_EQ(DataFolderOverride(), fHome / "from-flag");
    EXPECT_EQ(ProgramDataFolder("Quillmoor", "", false, true), fHome / "from-flag");
    EXPECT_TRUE(IsFolder(fHome / "from-flag"));
    // The per-user folder is not the server's data folder and ignores both.
    EXPECT_EQ(ProgramDataFolder("Quillmoor", "", true, false), fHome / ".local/share/Quillmoor");
}

TEST_F(SpecialFolders, ProgramNameIsReducedToItsBareFileName) {
    EXPECT_EQ(ProgramDataFolder("", "", false, false), fHome / ".local/share");
    EXPECT_EQ(ProgramDataFolder("/opt/bin/Quillmoor.exe", "Maker", true, false),
              fHome / ".local/share/Maker/Quillmoor");
    EXPECT_EQ(ProgramDataFolder("C:\\x.y\\tool.exe", "", false, false), fHome / ".local/share/tool");
}

TEST_F(SpecialFolders, NoHomeGivesNoDataFolderRatherThanTheWorkingFolder) {
    test::TScopedEnv noHome("HOME", std::string("not/absolute"));
    // The account database still knows root's (or the user's) home, so only check the rule:
    // whatever comes back is absolute.
    const std::string folder = ProgramDataFolder("Quillmoor", "", false, false);
    EXPECT_TRUE(folder.empty() || folder.front() == '/') << folder;
}

}  // namespace
}  // namespace qm
