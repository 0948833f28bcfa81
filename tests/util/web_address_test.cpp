/*
 * Checks that OpenWebAddress starts the xdg-open it finds first on PATH, with the address passed
 * as exactly one argument and not read by a shell. A script placed in a temporary folder records
 * the argument count and the first argument, and the test waits for that record.
 */
#include "util/web_address.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "tests/support/temp_folder.h"

namespace qm {
namespace {

TEST(OpenWebAddress, PassesTheAddressAsOneArgumentWithoutAShell) {
    test::TTempFolder folder;
    // A stand-in handler that records the argument it was given.
    const std::string handler = folder / "xdg-open";
    // The script writes to a .part file and then renames it, so the polling loop never reads a
    // half-written record.
    test::WriteBytes(
        handler,
        "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"$QM_OPENED\".part && mv \"$QM_OPENED\".part \"$QM_OPENED\"\n");
    ASSERT_EQ(chmod(handler.c_str(), 0700), 0);
    const char* oldPath = std::getenv("PATH");
    test::TScopedEnv path("PATH", folder.Path() + ":" + (oldPath != nullptr ? oldPath : "/usr/bin:/bin"));
    test::TScopedEnv out("QM_OPENED", folder / "opened");

    EXPECT_FALSE(OpenWebAddress(""));
    ASSERT_TRUE(OpenWebAddress("host:8080/a b;touch $HOME/x"));
    std::string opened;
    // The handler runs on its own, so the test polls every 10 ms for up to 5 s.
    for (int i = 0; i < 500 && opened.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        opened = test::ReadBytes(folder / "opened");
    }
    EXPECT_EQ(opened, "1|http://host:8080/a b;touch $HOME/x");
}

}  // namespace
}  // namespace qm
