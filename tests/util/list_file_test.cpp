/*
 * Tests loading and saving line lists in text files. LoadListFromFile must end lines at CR LF, LF
 * or CR, detect a byte-order mark and report the encoding, and fail on files that are missing, not
 * regular, or unreadable. SaveListToFile must end every line with CR LF in the chosen encoding and
 * read back identically. The UTF-16 conversion helpers must put replacement characters in place of
 * broken input instead of failing.
 */
#include "util/list_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/temp_folder.h"
#include "util/unicode_text.h"

namespace qm {
namespace {

TEST(LoadListFromFile, ReadsEveryLineEndAndEncoding) {
    test::TTempFolder folder;
    struct TRow {
        const char* name;
        std::string bytes;
        TStringList expected;
        TTextEncoding encoding;
    };
    // Each row pairs raw file bytes with the lines and the encoding expected; "blank" shows that a
    // final line end adds no extra empty line.
    const TRow rows[] = {
        {"crlf", "a\r\nb\r\n", {"a", "b"}, TTextEncoding::kUtf8},
        {"mixed", "a\rb\nc\r\n\r\nd", {"a", "b", "c", "", "d"}, TTextEncoding::kUtf8},  // no final line end
        {"empty", "", {}, TTextEncoding::kUtf8},
        {"blank", "\r\n", {""}, TTextEncoding::kUtf8},
        {"bom", "\xEF\xBB\xBF\xC3\xA4\r\n", {"\xC3\xA4"}, TTextEncoding::kUtf8Bom},
        {"utf16le", std::string("\xFF\xFE\xE4\x00\r\x00\n\x00x\x00", 10), {"\xC3\xA4", "x"}, TTextEncoding::kUtf16Le},
        {"utf16be", std::string("\xFE\xFF\xD8\x3D\xDE\x00\x00\n", 8), {"\xF0\x9F\x98\x80"}, TTextEncoding::kUtf16Be},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.name);
        test::WriteBytes(folder / row.name, row.bytes);
        // Both outputs are preset to values that differ from what the rows expect, so the test
        // proves the load replaces both.
        TStringList list = {"stale"};
        TTextEncoding encoding = TTextEncoding::kUtf16Be;
        ASSERT_TRUE(LoadListFromFile(folder / row.name, list, true, -1, &encoding));
        EXPECT_EQ(list, row.expected);
        EXPECT_EQ(encoding, row.encoding);
    }
}

TEST(LoadListFromFile, MissingOrNonRegularFileLeavesTheListAlone) {
    test::TTempFolder folder;
    TStringList list = {"kept"};
    EXPECT_FALSE(LoadListFromFile(folder / "missing", list, true, -1));
    EXPECT_FALSE(LoadListFromFile(folder.Path(), list, true, -1));
    ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0600), 0);
    EXPECT_FALSE(LoadListFromFile(folder / "fifo", list, true, -1));  // would block a reader forever
    // None of the three failures may touch the list.
    EXPECT_EQ(list, TStringList{"kept"});
}

TEST(LoadListFromFile, GivesUpOnAFileThatCanNeverBeRead) {
    // A regular file whose first read always fails (EIO: page 0 of this process is unmapped).
    const std::string unreadable = "/proc/self/mem";
    TStringList list = {"stale"};
    EXPECT_FALSE(LoadListFromFile(unreadable, list, true, -1));  // no time limit: bounded anyway
    // Unlike a missing file, an unreadable regular file empties the list before the call fails.
    EXPECT_TRUE(list.empty());
    // The other argument combinations must also return false rather than keep retrying.
    EXPECT_FALSE(LoadListFromFile(unreadable, list, false, 0));
    EXPECT_FALSE(LoadListFromFile(unreadable, list, true, 20));
}

TEST(SaveListToFile, WritesCrLfInTheGivenEncodingAndRoundTrips) {
    test::TTempFolder folder;
    const TStringList list = {"a", "", "\xC3\xA4 \xF0\x9F\x98\x80"};
    const std::string path = folder / "list";

    // With false the text is plain UTF-8 without a mark, and the last line also gets CR LF; an
    // empty list gives an empty file.
    ASSERT_TRUE(SaveListToFile(path, list, false));
    EXPECT_EQ(test::ReadBytes(path), "a\r\n\r\n\xC3\xA4 \xF0\x9F\x98\x80\r\n");
    ASSERT_TRUE(SaveListToFile(path, {}, false));
    EXPECT_EQ(test::ReadBytes(path), "");

    // Each encoding must round-trip and be detected again on reload.
    for (const TTextEncoding encoding :
         {TTextEncoding::kUtf8, TTextEncoding::kUtf8Bom, TTextEncoding::kUtf16Le, TTextEncoding::kUtf16Be}) {
        SCOPED_TRACE(static_cast<int>(encoding));
        ASSERT_TRUE(SaveListToFile(path, list, true, encoding));
        TStringList back;
        TTextEncoding found = TTextEncoding::kUtf8;
        ASSERT_TRUE(LoadListFromFile(path, back, true, -1, &found));
        EXPECT_EQ(back, list);
        EXPECT_EQ(found, encoding);
    }
    // The last encoding written was kUtf16Be, so the file starts with FE FF, then 'a' and CR as
    // big-endian pairs; the literal is split because "\x00a" would read as a single hex escape.
    EXPECT_EQ(test::ReadBytes(path).substr(0, 6), std::string("\xFE\xFF\x00"
                                                              "a\x00\r",
                                                              6));
}

TEST(SaveListToFile, FailsWithoutTouchingAFolderOfThatName) {
    test::TTempFolder folder;
    ASSERT_EQ(mkdir((folder / "taken").c_str(), 0700), 0);
    // Saving onto a folder fails and leaves the folder in place, and missing parent folders are
    // not created.
    EXPECT_FALSE(SaveListToFile(folder / "taken", {"x"}, true));
    EXPECT_FALSE(SaveListToFile(folder / "no/such/folder/list", {"x"}, false));
    struct stat st {};
    ASSERT_EQ(stat((folder / "taken").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
}

TEST(Utf16, ReplacesBrokenInputInsteadOfFailing) {
    // EF BF BD is U+FFFD in UTF-8; each broken unit becomes one replacement and the decoding
    // carries on.
    EXPECT_EQ(Utf16ToUtf8(std::string("\x00\xD8x\x00", 4), false), "\xEF\xBF\xBDx");  // lone high surrogate
    EXPECT_EQ(Utf16ToUtf8(std::string("a\x00z", 3), false), "a\xEF\xBF\xBD");         // odd final byte
    // With false the output is little-endian, as FD FF shows, and each invalid UTF-8 byte gets its
    // own replacement.
    EXPECT_EQ(Utf8ToUtf16("\xFF", false), std::string("\xFD\xFF", 2));
    EXPECT_EQ(Utf8ToUtf16("\xC0\xAF", false), std::string("\xFD\xFF\xFD\xFF", 4));  // overlong "/"
}

}  // namespace
}  // namespace qm
