/*
 * Checks that TDataFolderLock lets only one holder at a time have a folder, both within this
 * process and from a forked child. It also checks that Release lets another object acquire the
 * folder, and that a missing folder gives error text and no lock.
 */
#include "server/data_folder_lock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/temp_folder.h"

namespace qm {
namespace {

TEST(DataFolderLock, OneHolderAtATime) {
    const test::TTempFolder temp;
    const std::string& folder = temp.Path();
    ASSERT_FALSE(folder.empty());
    std::string error;
    TDataFolderLock first;
    ASSERT_TRUE(first.Acquire(folder, error)) << error;

    // Refused in this process and in another one.
    TDataFolderLock second;
    EXPECT_FALSE(second.Acquire(folder, error));
    EXPECT_NE(error.find("in use"), std::string::npos) << error;
    // The child leaves through _exit so it runs none of the parent's destructors or test-framework
    // exit handlers. Exit code 3 marks a refused lock, as opposed to 0 for acquired or a crash.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TDataFolderLock other;
        std::string childError;
        ::_exit(other.Acquire(folder, childError) ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3);

    first.Release();
    // The same object that was refused before can acquire the folder once the first holder has
    // released it.
    EXPECT_TRUE(second.Acquire(folder, error)) << error;
    second.Release();
    std::filesystem::remove_all(folder);
}

TEST(DataFolderLock, MissingFolderIsAnError) {
    std::string error;
    TDataFolderLock lock;
    EXPECT_FALSE(lock.Acquire("/nonexistent-folder-for-lock-test", error));
    EXPECT_FALSE(error.empty());
    // A failed Acquire leaves the object holding nothing.
    EXPECT_FALSE(lock.Held());
}

}  // namespace
}  // namespace qm
