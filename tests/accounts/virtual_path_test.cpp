/*
 * Tests MapThroughVirtualDirs, which turns a client path into a real path through a list of
 * alias=folder entries, each ended by ";". The first path component is matched against the aliases
 * without regard to case, and the first matching entry wins. Backslashes become slashes and the
 * rest of the path is appended under the folder. A ".." component, a NUL byte, an unmatched alias
 * or an entry without a folder gives an empty result.
 */
#include "accounts/virtual_path.h"

#include <gtest/gtest.h>

#include <string>

namespace qm {
namespace {

struct TMapRow {
    std::string virtualdir;
    std::string path;
    std::string expected;
};

void CheckRows(std::initializer_list<TMapRow> rows) {
    for (const TMapRow& row : rows) {
        // All rows share one test, so the trace names the row that failed.
        SCOPED_TRACE("virtualdir \"" + row.virtualdir + "\" path \"" + row.path + "\"");
        EXPECT_EQ(MapThroughVirtualDirs(row.virtualdir, row.path), row.expected);
    }
}

TEST(MapVirtualPath, MapsTheLeadingAliasOnly) {
    const std::string dirs = "Music=/srv/Share/Music;";
    // A bare alias maps to its folder with a slash added. A folder that already ends in "/" gets
    // no second one.
    CheckRows({
        {dirs, "\\Music\\a.mp3", "/srv/Share/Music/a.mp3"},
        {dirs, "/music/", "/srv/Share/Music/"},
        {dirs, "\\Music", "/srv/Share/Music/"},
        {dirs, "\\Music\\sub\\Music\\x", "/srv/Share/Music/sub/Music/x"},
        {dirs, "/Music/sub\\mixed/file.txt", "/srv/Share/Music/sub/mixed/file.txt"},
        {dirs, "/Music/..hidden", "/srv/Share/Music/..hidden"},
        {"Music=/srv/Share/Music/;", "/Music/a", "/srv/Share/Music/a"},  // no second separator
        {"Music=/A;music=/B;", "\\MUSIC\\x", "/A/x"},                    // first matching entry wins
        {"Docs=/d;Music=/m;", "/music/x", "/m/x"},
        {"=/srv/top;Music=/m;", "/", "/srv/top/"},  // the bare root needs an empty alias
        {"Mü=/u;", "/mÜ/x", "/u/x"},
    });
}

TEST(MapVirtualPath, RefusesWhatLeavesTheFolderOrMatchesNothing) {
    const std::string dirs = "Music=/srv/Share/Music;";
    CheckRows({
        {dirs, "\\Musicals\\x", ""},
        {dirs, "/Music..", ""},
        {dirs, "\\", ""},
        {dirs, "/", ""},
        {dirs, "", ""},
        {dirs, "\\Music\\..\\x", ""},
        {dirs, "/Music/..", ""},
        {dirs, "/Music/a/../../etc/passwd", ""},
        {dirs, "/Music/a\\..\\..\\etc", ""},
        {dirs, std::string("/Music/a.mp3\0.txt", 17), ""},
        {"", "/Music/a", ""},
        {"Music=/srv/Share/Music", "/Music/a", ""},  // a final entry without ";" is not an entry
        {"Music;", "/Music/etc/passwd", ""},         // no folder: nothing relative to the working folder
        {"Music=;", "/Music/a", ""},
    });
}

}  // namespace
}  // namespace qm
