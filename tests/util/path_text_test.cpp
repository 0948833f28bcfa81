/*
 * Tests the path-text helpers: adding or removing one trailing separator, joining two paths where
 * the end of the first repeats at the start of the second, and replacing an extension without
 * touching folder names. The cases mix backslash and slash separators.
 */
#include "util/path_text.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(TrailingSeparators, AddAndRemoveOne) {
    // An empty path stays empty, and a path already ending in either "\" or "/" gets nothing
    // added, even when "\" is asked for.
    EXPECT_EQ(AddTrailingSeparator("", '\\'), "");
    EXPECT_EQ(AddTrailingSeparator("C:\\x/", '\\'), "C:\\x/");
    EXPECT_EQ(AddTrailingSeparator("C:\\x\\", '\\'), "C:\\x\\");
    EXPECT_EQ(AddTrailingSeparator("/srv/x", kPathDelimiter), "/srv/x/");
    EXPECT_EQ(RemoveTrailingSeparator("a\\"), "a");
    // Only one separator is removed.
    EXPECT_EQ(RemoveTrailingSeparator("a//"), "a/");
    EXPECT_EQ(RemoveTrailingSeparator("a"), "a");
    EXPECT_EQ(RemoveTrailingSeparator(""), "");
    EXPECT_EQ(AddTrailingBackslash(""), "");
    EXPECT_EQ(AddTrailingBackslash("a\\"), "a\\");
    EXPECT_EQ(AddTrailingBackslash("a/"), "a/\\");  // only "\" is recognised
}

TEST(JoinOverlapping, DropsTheLongestRepeatedTail) {
    struct TRow {
        const char* first;
        const char* second;
        const char* expected;
    };
    // Tails of the first text are matched against heads of the second without regard to case, and
    // the overlap takes the second's spelling; for "xa" and "aa" the whole "xa" can't match but
    // "a" can, giving "x" plus "aa".
    const TRow rows[] = {
        {"C:\\Temp\\app\\", "app\\notes.txt", "C:\\Temp\\app\\notes.txt"},
        {"C:\\Temp\\", "notes.txt", "C:\\Temp\\notes.txt"},
        {"C:\\Temp\\App\\", "app\\notes.txt", "C:\\Temp\\app\\notes.txt"},  // ignoring case
        {"/srv/a/b", "/srv/a/b/c", "/srv/a/b/c"},                           // second repeats all of first
        {"abab", "abX", "ababX"},                                           // the tail "ab", not the start
        {"abcab", "abX", "abcabX"},
        {"xa", "aa", "xaa"},  // the longest fitting tail is "a"
        {"", "x", "x"},
        {"x", "", "x"},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(std::string(row.first) + " + " + row.second);
        EXPECT_EQ(JoinOverlapping(row.first, row.second), row.expected);
    }
}

TEST(ReplaceExtension, CutsOnlyInTheFileName) {
    struct TRow {
        const char* name;
        const char* extension;
        const char* expected;
    };
    // An empty extension strips only the last one, a leading dot on the new extension is not
    // doubled, a dot in a folder name is never taken as the extension, and an empty name gives
    // ".txt".
    const TRow rows[] = {
        {"a.txt", "bmp", "a.bmp"},
        {"a.txt", ".bmp", "a.bmp"},
        {"a.tar.gz", "", "a.tar"},
        {"Quillmoor.exe", "", "Quillmoor"},
        {"noext", "txt", "noext.txt"},
        {"/srv/dir.v2/file", ".txt", "/srv/dir.v2/file.txt"},  // a dotted folder is not cut
        {"C:\\dir.v2\\file", "", "C:\\dir.v2\\file"},
        {"/srv/dir.v2/file.old", "new", "/srv/dir.v2/file.new"},
        {"", "txt", ".txt"},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ReplaceExtension(row.name, row.extension), row.expected);
    }
}

}  // namespace
}  // namespace qm
