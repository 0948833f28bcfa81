/*
 * Checks that OpenFolder rejects empty, missing and non-folder paths and hands an existing folder
 * to xdg-open as a single argument. A script named xdg-open is put first on PATH. It writes its
 * argument count and first argument to the file named by QM_OPENED, and the test polls for that
 * file.
 */
#include "platform/shell/open_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "tests/support/temp_folder.h"

namespace qm {
namespace {

TEST(OpenFolder, PassesTheAbsoluteFolderAsOneArgument) {
    test::TTempFolder folder;
    // A stand-in handler that records the arguments it was given.
    const std::string handler = folder / "xdg-open";
    test::WriteBytes(handler,
                     "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"$QM_OPENED\".part && mv \"$QM_OPENED\".part "
                     "\"$QM_OPENED\"\n");
    ASSERT_EQ(chmod(handler.c_str(), 0700), 0);
    const char* oldPath = std::getenv("PATH");
    test::TScopedEnv path("PATH", folder.Path() + ":" + (oldPath != nullptr ? oldPath : "/usr/bin:/bin"));
    test::TScopedEnv out("QM_OPENED", folder / "opened");
    // A space, a semicolon and $( ) would split the name or run a command if it passed through a
    // shell. Getting the name back intact as one argument shows it did not.
    const std::string target = folder / "my data; $(x)";
    ASSERT_TRUE(std::filesystem::create_directory(target));

    EXPECT_FALSE(OpenFolder(""));
    EXPECT_FALSE(OpenFolder(folder / "missing"));
    EXPECT_FALSE(OpenFolder(handler));  // a file is not a folder
    ASSERT_TRUE(OpenFolder(target));
    std::string opened;
    // The handler may run after OpenFolder returns, so the loop polls up to 500 times at 10 ms,
    // about five seconds in all.
    for (int i = 0; i < 500 && opened.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        opened = test::ReadBytes(folder / "opened");
    }
    // The leading "1" is the argument count, so the folder arrived as exactly one argument.
    EXPECT_EQ(opened, "1|" + target);
}

}  // namespace
}  // namespace qm
