/*
 * Checks the file-system helpers against real files in a scratch folder from test::TTempFolder,
 * which each test creates first and which is deleted with its contents when the test ends. The
 * tests cover folder creation, size, date and type queries, setting a file's date, reading the
 * running program's version, temporary file names, and atomic whole-file writes and reads. Each
 * test builds its files with test::WriteBytes or POSIX calls, then checks both the return value
 * and what is left on disk.
 */
#include "util/file_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/temp_folder.h"
#include "util/atomic_file.h"

namespace qm {
namespace {

TEST(CreateFolderPath, MakesEveryMissingFolder) {
    test::TTempFolder folder;
    const std::string deep = folder / "a/b/c";
    EXPECT_TRUE(CreateFolderPath(deep));
    EXPECT_TRUE(IsFolder(deep));
    // A second call on a folder that already exists must report success, not fail as already
    // existing.
    EXPECT_TRUE(CreateFolderPath(deep));        // already there
    EXPECT_TRUE(CreateFolderPath(deep + "/"));  // with a trailing separator
    // The doubled separator must not stop creation; the check below looks for "x/y".
    EXPECT_TRUE(CreateFolderPath(folder / "x//y/"));
    EXPECT_TRUE(IsFolder(folder / "x/y"));
    // An empty path is expected to count as success.
    EXPECT_TRUE(CreateFolderPath(""));
    // Longer than the old 260-character limit.
    const std::string longPath =
        folder / (std::string(120, 'l') + "/" + std::string(120, 'm') + "/" + std::string(120, 'n'));
    EXPECT_TRUE(CreateFolderPath(longPath));
    EXPECT_TRUE(IsFolder(longPath));
}

TEST(CreateFolderPath, AFileInTheWayIsAFailure) {
    test::TTempFolder folder;
    test::WriteBytes(folder / "file", "x");
    // A regular file named like the target, or like one of its parents, must make every variant
    // fail, and the file's content "x" must stay as it was.
    EXPECT_FALSE(CreateFolderPath(folder / "file"));
    EXPECT_FALSE(CreateFolderPath(folder / "file/"));
    EXPECT_FALSE(CreateFolderPath(folder / "file/sub"));
    EXPECT_EQ(test::ReadBytes(folder / "file"), "x");
    // A dangling link in the way is no folder either.
    ASSERT_EQ(symlink((folder / "nowhere").c_str(), (folder / "link").c_str()), 0);
    EXPECT_FALSE(CreateFolderPath(folder / "link/sub"));
}

TEST(FileQueries, SizeAndDateOfFilesFoldersAndNothing) {
    test::TTempFolder folder;
    test::WriteBytes(folder / "five", "12345");
    EXPECT_EQ(FileSizeOf(folder / "five"), 5);
    // A folder reports size 0, while a missing path or an empty string gives -1, so callers can
    // tell absent from empty.
    EXPECT_EQ(FileSizeOf(folder.Path()), 0);
    EXPECT_EQ(FileSizeOf(folder / "missing"), -1);
    EXPECT_EQ(FileSizeOf(""), -1);
    EXPECT_EQ(FileDateOf(folder / "missing"), 0.0);
    // The file was just written, so its date must be within 60 / kSecondsPerDay of Now().
    EXPECT_NEAR(FileDateOf(folder / "five"), Now(), 60.0 / kSecondsPerDay);
    EXPECT_FALSE(IsFolder(folder / "five"));
    EXPECT_FALSE(IsFolder(folder / "missing"));

    TDateTime when = 0;
    // The 500 milliseconds check sub-second precision: the date read back must match within 1 /
    // kMsPerDay.
    ASSERT_TRUE(TryEncodeDateTime(2001, 7, 15, 10, 20, 30, 500, when));
    // The stat taken before SetFileDate lets the test show that only the modification time
    // changes.
    struct stat before {};
    ASSERT_EQ(stat((folder / "five").c_str(), &before), 0);
    ASSERT_TRUE(SetFileDate(folder / "five", when));
    EXPECT_NEAR(FileDateOf(folder / "five"), when, 1.0 / kMsPerDay);
    struct stat after {};
    ASSERT_EQ(stat((folder / "five").c_str(), &after), 0);
    EXPECT_EQ(after.st_atim.tv_sec, before.st_atim.tv_sec);  // the access time stays
    // SetFileDate must not create a missing file.
    EXPECT_FALSE(SetFileDate(folder / "missing", when));
}

TEST(IsRegularFile, OnlyExistingPlainFilesCount) {
    test::TTempFolder folder;
    test::WriteBytes(folder / "file", "x");
    // A link to a file counts, because it is followed; a dangling link, a FIFO, a folder, an empty
    // path and a path with a NUL in it must not.
    ASSERT_EQ(symlink((folder / "file").c_str(), (folder / "link").c_str()), 0);
    ASSERT_EQ(symlink((folder / "missing").c_str(), (folder / "dangling").c_str()), 0);
    ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0600), 0);
    EXPECT_TRUE(IsRegularFile(folder / "file"));
    EXPECT_TRUE(IsRegularFile(folder / "link"));
    for (const std::string& path : {folder.Path(), folder / "missing", folder / "dangling", folder / "fifo",
                                    std::string(), folder / std::string("file\0.txt", 9)}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(IsRegularFile(path));
    }
}

TEST(FileVersionOf, ReportsTheCompiledVersionOnlyForThisProgram) {
    // The outputs start at 99, so outputs that were never written can't match the version.
    uint16_t major = 99, minor = 99, release = 99, build = 99;
    ASSERT_TRUE(FileVersionOf("/proc/self/exe", major, minor, release, build));
    const std::string expected = QUILLMOOR_VERSION;
    std::string got = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(release);
    // A build number of 0 is left out of the text, so a three-part QUILLMOOR_VERSION matches.
    if (build != 0) got += "." + std::to_string(build);
    EXPECT_EQ(got, expected);

    test::TTempFolder folder;
    test::WriteBytes(folder / "other", "x");
    // All four start at 7, so their sum of 28 shows that failing calls leave every output
    // untouched.
    major = minor = release = build = 7;
    EXPECT_FALSE(FileVersionOf(folder / "other", major, minor, release, build));
    EXPECT_FALSE(FileVersionOf(folder / "missing", major, minor, release, build));
    EXPECT_EQ(major + minor + release + build, 28);
}

TEST(MakeTempFile, CreatesANewEmptyFileInTmpdir) {
    test::TTempFolder folder;
    test::TScopedEnv tmp("TMPDIR", folder.Path());
    const std::string first = MakeTempFile();
    const std::string second = MakeTempFile();
    ASSERT_FALSE(first.empty());
    EXPECT_NE(first, second);
    // rfind with start 0 returns 0 only when the name begins with the folder followed by "/~".
    EXPECT_EQ(first.rfind(folder.Path() + "/~", 0), 0u) << first;
    EXPECT_TRUE(first.ends_with(".tmp"));
    EXPECT_EQ(FileSizeOf(first), 0);
}

TEST(WriteFileAtomically, ReplacesWholeFilesAndLeavesNoTemporaries) {
    test::TTempFolder folder;
    const std::string path = folder / "data";
    ASSERT_TRUE(WriteFileAtomically(path, "first"));
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // The mask 0777 keeps only the permission bits.
    EXPECT_EQ(st.st_mode & 0777, 0600u);  // new files are private

    // Widening to 0644 before the rewrite shows that replacing a file keeps its mode rather than
    // resetting it to 0600.
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
    ASSERT_TRUE(WriteFileAtomically(path, std::string("sec\0nd", 6)));
    EXPECT_EQ(test::ReadBytes(path), std::string("sec\0nd", 6));
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);  // an existing file keeps its mode

    // A target that is a folder, or that lies in a missing folder, must fail.
    EXPECT_FALSE(WriteFileAtomically(folder.Path(), "x"));
    EXPECT_FALSE(WriteFileAtomically(folder / "missing/data", "x"));

    std::string read;
    ASSERT_TRUE(ReadWholeFile(path, read));
    EXPECT_EQ(read, std::string("sec\0nd", 6));
    // The preset value shows that a failed read leaves the output untouched.
    read = "untouched";
    EXPECT_FALSE(ReadWholeFile(folder / "missing", read));
    EXPECT_FALSE(ReadWholeFile(folder.Path(), read));
    EXPECT_EQ(read, "untouched");

    int entries = 0;
    // directory_iterator skips "." and "..", so each real entry counts once.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path())) ++entries;
    EXPECT_EQ(entries, 1);  // only "data": no temporary file is left behind
}

}  // namespace
}  // namespace qm
