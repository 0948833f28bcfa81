/*
 * Tests the autostart desktop entry functions and the user config folder lookup inside a temporary
 * folder. The fixture points XDG_CONFIG_HOME at a config subfolder of a fresh temp folder, so
 * every entry these tests write lands there and goes away with it. The tests cover writing,
 * finding and deleting an entry, refusing missing programs and bad names, quoting of the Exec
 * value, and how the config folder follows XDG_CONFIG_HOME or falls back to HOME.
 */
#include "platform/shell/autostart_entry.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/shell/config_folder.h"
#include "tests/support/temp_folder.h"

namespace qm {
namespace {

class AutostartEntry : public ::testing::Test {
  protected:
    test::TTempFolder fFolder;
    // Members are built in declaration order, so fFolder exists before fConfig builds its path
    // from it. They are destroyed in reverse, so the variable is restored before the folder is
    // removed.
    test::TScopedEnv fConfig{"XDG_CONFIG_HOME", fFolder / "config"};
};

TEST_F(AutostartEntry, SetWritesAnEntryThatExistsUntilDeleted) {
    const std::string program = fFolder / "quillmoor";
    // The program file has to exist, because RunOnWinStartupSet refuses a missing program.
    test::WriteBytes(program, "#!/bin/sh\n");

    EXPECT_FALSE(RunOnWinStartupExists("quillmoor"));
    // Deleting an absent entry reports false, which tells "nothing was there" apart from
    // "removed".
    EXPECT_FALSE(RunOnWinStartupDelete("quillmoor"));
    ASSERT_TRUE(RunOnWinStartupSet("quillmoor", program));

    const std::string entry = fFolder / "config/autostart/quillmoor.desktop";
    EXPECT_EQ(AutostartEntryPath("quillmoor"), entry);
    EXPECT_TRUE(RunOnWinStartupExists("quillmoor"));
    const std::string text = test::ReadBytes(entry);
    // rfind with start position 0 only matches at the very beginning, so this checks that the text
    // opens with the header.
    EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u);
    EXPECT_NE(text.find("\nType=Application\n"), std::string::npos);
    // The program path appears in Exec wrapped in double quotes, in the form DesktopExecValue
    // produces.
    EXPECT_NE(text.find("\nExec=\"" + program + "\"\n"), std::string::npos);

    EXPECT_TRUE(RunOnWinStartupDelete("quillmoor"));
    EXPECT_FALSE(RunOnWinStartupExists("quillmoor"));
}

TEST_F(AutostartEntry, RefusesMissingProgramsAndUnsafeNames) {
    const std::string program = fFolder / "quillmoor";
    test::WriteBytes(program, "#!/bin/sh\n");

    EXPECT_FALSE(RunOnWinStartupSet("quillmoor", fFolder / "missing"));
    EXPECT_FALSE(RunOnWinStartupSet("quillmoor", fFolder.Path()));  // a folder is no program
    // None of these names gives an entry: each makes Set and Exists return false and
    // AutostartEntryPath return an empty string.
    for (const std::string name : {"", ".", "..", "../evil", "a/b", "bad\nname"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(RunOnWinStartupSet(name, program));
        EXPECT_FALSE(RunOnWinStartupExists(name));
        EXPECT_EQ(AutostartEntryPath(name), "");
    }
    // The refused calls must not have created an entry under the valid name either.
    EXPECT_FALSE(RunOnWinStartupExists("quillmoor"));
}

TEST(DesktopExecValue, QuotesAndEscapesAsTheDesktopEntryFormatRequires) {
    struct TRow {
        std::string program;
        std::string exec;
    };
    // Rows with an empty exec are refused: a line break would start a new key in the entry, and an
    // empty program gives no value. A '%' is doubled because a single '%' starts a field code in
    // an Exec line.
    const TRow rows[] = {
        {"/usr/bin/quillmoor", R"("/usr/bin/quillmoor")"},
        {"/opt/my apps/quillmoor", R"("/opt/my apps/quillmoor")"},
        // '"', '$' and '`' get one backslash; that backslash is doubled by the string escape.
        {R"(/x/a"b$c`d)", R"("/x/a\\"b\\$c\\`d")"},
        // A backslash becomes "\\" for the Exec rule and then "\\\\" as a string value.
        {R"(/x/a\b)", R"("/x/a\\\\b")"},
        {"/x/100%", R"("/x/100%%")"},
        {"/x/line\nExec=rm", ""},
        {"", ""},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.program);
        EXPECT_EQ(DesktopExecValue(row.program), row.exec);
    }
}

TEST(UserConfigFolder, FollowsXdgConfigHomeElseHome) {
    test::TTempFolder folder;
    {
        // The trailing slash of XDG_CONFIG_HOME is dropped by UserConfigFolder.
        // ProgramConfigFolder adds one, and with true it also creates the folder.
        test::TScopedEnv config("XDG_CONFIG_HOME", folder / "cfg/");
        EXPECT_EQ(UserConfigFolder(), folder / "cfg");
        EXPECT_EQ(ProgramConfigFolder("Quillmoor", true), folder / "cfg/Quillmoor/");
        EXPECT_TRUE(std::filesystem::is_directory(folder / "cfg/Quillmoor"));
    }
    test::TScopedEnv home("HOME", folder.Path());
    // A relative or empty XDG_CONFIG_HOME is ignored, and HOME/.config is used instead.
    for (const char* ignored : {"relative/cfg", ""}) {
        SCOPED_TRACE(ignored);
        test::TScopedEnv config("XDG_CONFIG_HOME", std::string(ignored));
        EXPECT_EQ(UserConfigFolder(), folder / ".config");
    }
}

}  // namespace
}  // namespace qm
