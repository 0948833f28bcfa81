/*
 * Checks the file helpers on real temporary folders. The Trash fixture points XDG_DATA_HOME at a
 * scratch folder, so DeleteFiles with its last argument true moves files into a home trash there.
 * Each trashed file gets an entry under files/ and a .trashinfo file under info/, which the tests
 * read back. The remaining tests build small trees and check what CopyFolder and MoveFiles do on
 * new and existing targets, on links, and on refused sources.
 */
#include "util/file_operations.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>

#include "tests/support/temp_folder.h"
#include "util/file_system.h"
#include "util/trash.h"
#include "util/unicode_text.h"

namespace qm {
namespace {

// Files to delete live in a scratch folder; the home trash is redirected into another one on
// the same volume, so nothing reaches the real home.
class Trash : public ::testing::Test {
  protected:
    test::TTempFolder fFiles;
    test::TTempFolder fData;
    // Declared after fData because members are initialized in order and this one reads
    // fData.Path().
    test::TScopedEnv fDataEnv{"XDG_DATA_HOME", fData.Path()};

    std::string TrashFolder() const { return fData / "Trash"; }
};

TEST_F(Trash, DeleteMovesTheFileToTheHomeTrashWithItsInfoFile) {
    const std::string name = fFiles / "my file%.txt";
    test::WriteBytes(name, "payload");
    // Confirms the redirect took effect before anything is deleted.
    ASSERT_EQ(HomeTrashFolder(), TrashFolder());

    ASSERT_TRUE(DeleteFiles(name, false, false, true));
    EXPECT_EQ(FileSizeOf(name), -1);
    EXPECT_EQ(test::ReadBytes(TrashFolder() + "/files/my file%.txt"), "payload");

    const std::string info = test::ReadBytes(TrashFolder() + "/info/my file%.txt.trashinfo");
    // The temporary folders' names are plain letters, digits, "/", "-" and "_": no escapes.
    char resolved[4096];
    // The Path line holds the path with links resolved, so the expected text uses realpath of the
    // folder.
    ASSERT_NE(realpath(fFiles.Path().c_str(), resolved), nullptr);
    // In the Path line a space becomes %20 and a percent sign becomes %25.
    const std::string head = "[Trash Info]\nPath=" + std::string(resolved) + "/my%20file%25.txt\nDeletionDate=";
    ASSERT_EQ(info.substr(0, head.size()), head);
    // DeletionDate=YYYY-MM-DDThh:mm:ss, then the final line end.
    const std::string date = info.substr(head.size());
    // Each 'd' stands for any digit; every other character must match exactly.
    const std::string shape = "dddd-dd-ddTdd:dd:dd\n";
    ASSERT_EQ(date.size(), shape.size()) << info;
    for (size_t i = 0; i < shape.size(); ++i) {
        if (shape[i] == 'd') {
            EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(date[i]))) << info;
        } else {
            EXPECT_EQ(date[i], shape[i]) << info;
        }
    }

    struct stat st {};
    ASSERT_EQ(stat((TrashFolder() + "/files").c_str(), &st), 0);
    // The trash's files folder is readable only by its owner.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(Trash, ASecondFileOfTheSameNameGetsAFreeName) {
    for (const char* content : {"one", "two", "three"}) {
        test::WriteBytes(fFiles / "a.txt", content);
        ASSERT_TRUE(DeleteFiles(fFiles / "a.txt", false, false, true));
    }
    // The first file keeps its name; later ones get .2, .3 inserted before the extension.
    EXPECT_EQ(test::ReadBytes(TrashFolder() + "/files/a.txt"), "one");
    EXPECT_EQ(test::ReadBytes(TrashFolder() + "/files/a.2.txt"), "two");
    EXPECT_EQ(test::ReadBytes(TrashFolder() + "/files/a.3.txt"), "three");
    EXPECT_GT(FileSizeOf(TrashFolder() + "/info/a.3.txt.trashinfo"), 0);
}

TEST_F(Trash, NamesAtTheLengthLimitFitWithTheirInfoFile) {
    // The info file adds ".trashinfo" (and a second file of a name ".2") to a name the folder already holds
    // at full length; the trash keeps the full name in the info file's Path and a shorter one of its own.
    const std::string umlaut = "\xC3\xA4";
    // Three names are 255 bytes long and the one with two multi-byte characters is 248, so adding
    // ".trashinfo" would overflow the 255-byte name limit.
    const std::string names[] = {
        std::string(251, 'n') + ".txt",
        std::string(255, 'n'),
        std::string(241, 'n') + umlaut + umlaut + ".md",  // the cut falls inside a character
        std::string(100, 'n') + "." + std::string(154, 'e'),
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name.size());
        ASSERT_LE(name.size(), 255u);
        for (const char* content : {"one", "two"}) {
            test::WriteBytes(fFiles / name, content);
            ASSERT_TRUE(DeleteFiles(fFiles / name, false, false, true));
            EXPECT_EQ(FileSizeOf(fFiles / name), -1);
        }
    }
    int files = 0;
    int infos = 0;
    for (const auto& entry : std::filesystem::directory_iterator(TrashFolder() + "/files")) {
        const std::string name = entry.path().filename().string();
        // Every trashed name is whole UTF-8 and has its info file beside it.
        size_t at = 0;
        while (at < name.size()) ASSERT_TRUE(NextCodePoint(name, at).has_value()) << name;
        EXPECT_GT(FileSizeOf(TrashFolder() + "/info/" + name + ".trashinfo"), 0) << name;
        ++files;
    }
    for (const auto& entry : std::filesystem::directory_iterator(TrashFolder() + "/info")) {
        (void)entry;
        ++infos;
    }
    // Four names deleted twice each give 8 trashed files, each with its info file.
    EXPECT_EQ(files, 8);
    EXPECT_EQ(infos, 8);
    // The 255-byte name is stored as 245 bytes, so that with the 10 bytes of ".trashinfo" it still
    // fits in 255, while its Path line keeps all 255.
    const std::string info = test::ReadBytes(TrashFolder() + "/info/" + std::string(245, 'n') + ".trashinfo");
    EXPECT_NE(info.find("/" + std::string(255, 'n') + "\n"), std::string::npos) << info;
}

TEST_F(Trash, FoldersAndMissingNamesAreRefused) {
    ASSERT_TRUE(CreateFolderPath(fFiles / "folder"));
    test::WriteBytes(fFiles / "folder/inner", "x");
    // A folder is refused both with and without the trash, and so are a missing name and an empty
    // name; the folder's contents stay untouched.
    EXPECT_FALSE(DeleteFiles(fFiles / "folder", false, false, true));
    EXPECT_FALSE(DeleteFiles(fFiles / "folder", false, false, false));
    EXPECT_FALSE(DeleteFiles(fFiles / "missing", false, false, true));
    EXPECT_FALSE(DeleteFiles("", false, false, true));
    EXPECT_EQ(test::ReadBytes(fFiles / "folder/inner"), "x");
    // Nothing named folder reached the trash.
    EXPECT_FALSE(IsFolder(TrashFolder() + "/files") && FileSizeOf(TrashFolder() + "/files/folder") >= 0);
}

TEST_F(Trash, ALinkIsTrashedItselfAndItsTargetStays) {
    test::WriteBytes(fFiles / "target", "kept");
    ASSERT_EQ(symlink((fFiles / "target").c_str(), (fFiles / "link").c_str()), 0);
    ASSERT_TRUE(DeleteFiles(fFiles / "link", false, false, true));
    EXPECT_EQ(test::ReadBytes(fFiles / "target"), "kept");
    struct stat st {};
    // lstat looks at the trashed link itself rather than its target.
    ASSERT_EQ(lstat((TrashFolder() + "/files/link").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
}

TEST_F(Trash, PlainDeleteWithoutTheRecycleBin) {
    test::WriteBytes(fFiles / "gone", "x");
    ASSERT_TRUE(DeleteFiles(fFiles / "gone", false, false, false));
    EXPECT_EQ(FileSizeOf(fFiles / "gone"), -1);
    // A plain delete never creates the trash folder.
    EXPECT_FALSE(IsFolder(TrashFolder()));
}

TEST(CopyFolder, CopiesRecursivelyAndMergesIntoAnExistingTarget) {
    test::TTempFolder folder;
    ASSERT_TRUE(CreateFolderPath(folder / "src/sub"));
    test::WriteBytes(folder / "src/a.bmp", "new-a");
    test::WriteBytes(folder / "src/sub/b.bmp", "b");
    // The link target is relative, so the copy can keep the same text.
    ASSERT_EQ(symlink("a.bmp", (folder / "src/link").c_str()), 0);

    ASSERT_TRUE(CopyFolder(folder / "src", folder / "fresh", false, false, false, false));
    EXPECT_EQ(test::ReadBytes(folder / "fresh/a.bmp"), "new-a");
    EXPECT_EQ(test::ReadBytes(folder / "fresh/sub/b.bmp"), "b");
    char link[64] = {};
    ASSERT_GT(readlink((folder / "fresh/link").c_str(), link, sizeof link - 1), 0);
    EXPECT_STREQ(link, "a.bmp");  // copied as a link

    ASSERT_TRUE(CreateFolderPath(folder / "merge"));
    test::WriteBytes(folder / "merge/a.bmp", "old-a");
    test::WriteBytes(folder / "merge/own.bmp", "own");
    // With the last flag true, a clash keeps the existing file and puts the copy under a free
    // name, "a (2).bmp"; with it false, as below, the copy overwrites.
    ASSERT_TRUE(CopyFolder(folder / "src", folder / "merge", false, false, false, true));
    EXPECT_EQ(test::ReadBytes(folder / "merge/a.bmp"), "old-a");
    EXPECT_EQ(test::ReadBytes(folder / "merge/a (2).bmp"), "new-a");
    EXPECT_EQ(test::ReadBytes(folder / "merge/own.bmp"), "own");
    ASSERT_TRUE(CopyFolder(folder / "src", folder / "merge", false, false, false, false));
    EXPECT_EQ(test::ReadBytes(folder / "merge/a.bmp"), "new-a");

    // A missing source, a file as source, and a target inside the source are all refused; the
    // nested target is not created.
    EXPECT_FALSE(CopyFolder(folder / "missing", folder / "x", false, false, false, false));
    EXPECT_FALSE(CopyFolder(folder / "src/a.bmp", folder / "x", false, false, false, false));
    EXPECT_FALSE(CopyFolder(folder / "src", folder / "src/sub/inside", false, false, false, false));
    EXPECT_FALSE(IsFolder(folder / "src/sub/inside"));
}

TEST(MoveFiles, MovesFilesAndFoldersAndMerges) {
    test::TTempFolder folder;
    test::WriteBytes(folder / "Settings.List", "new");
    test::WriteBytes(folder / "old", "old");
    // Moving a file onto an existing file replaces it.
    ASSERT_TRUE(MoveFiles(folder / "Settings.List", folder / "old", false, false, false));
    EXPECT_EQ(test::ReadBytes(folder / "old"), "new");
    EXPECT_EQ(FileSizeOf(folder / "Settings.List"), -1);

    ASSERT_TRUE(CreateFolderPath(folder / "cache/deep"));
    test::WriteBytes(folder / "cache/deep/x.bmp", "x");
    test::WriteBytes(folder / "cache/y.bmp", "y2");
    ASSERT_TRUE(CreateFolderPath(folder / "data/cache"));
    test::WriteBytes(folder / "data/cache/y.bmp", "y1");
    test::WriteBytes(folder / "data/cache/z.bmp", "z");
    // Moving a folder onto an existing folder merges them: moved files win on a clash, other
    // target files stay, subfolders come along, and the source is removed.
    ASSERT_TRUE(MoveFiles(folder / "cache", folder / "data/cache", false, false, false));
    EXPECT_FALSE(IsFolder(folder / "cache"));
    EXPECT_EQ(test::ReadBytes(folder / "data/cache/deep/x.bmp"), "x");
    EXPECT_EQ(test::ReadBytes(folder / "data/cache/y.bmp"), "y2");
    EXPECT_EQ(test::ReadBytes(folder / "data/cache/z.bmp"), "z");

    EXPECT_FALSE(MoveFiles(folder / "missing", folder / "x", false, false, false));
    // Moving a folder into its own subfolder is refused, and the source stays in place.
    EXPECT_FALSE(MoveFiles(folder / "data", folder / "data/cache/inside", false, false, false));
    EXPECT_TRUE(IsFolder(folder / "data/cache"));
}

}  // namespace
}  // namespace qm
