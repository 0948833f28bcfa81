/*
 * Tests request path helpers. DocumentToVirtualPath turns a request path into backslash form, and
 * IsInsideVirtualDirs decides whether an absolute path lies in one of an account's virtual
 * folders. The virtualdir text holds name=folder pairs separated by semicolons. The rows show that
 * matching is case-sensitive and works by whole path segments, and that a ".." segment with either
 * kind of slash makes a path refused.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accounts/user_data.h"
#include "server/request_helpers.h"

namespace qm {
namespace {

TEST(DocumentToVirtualPath, TurnsSlashesIntoBackslashes) {
    struct TRow {
        std::string document, expected;
    };
    const std::vector<TRow> rows = {
        {"/", "\\"},
        {"/docs/a.txt", "\\docs\\a.txt"},
        {"/docs/", "\\docs\\"},
        {"//docs", "\\\\docs"},          // slashes are not collapsed
        {"/a\\\\b", "\\a\\b"},           // backslash runs are
        {"/Müsik/ä.mp3", "\\Müsik\\ä.mp3"},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.document);
        EXPECT_EQ(DocumentToVirtualPath(row.document), row.expected);
    }
}

TEST(IsInsideVirtualDirs, AcceptsTheFoldersAndWhatLiesBelow) {
    TUserData account;
    // The docs folder ends with a slash and the music folder does not, and both accept paths with
    // or without one. The "empty=" entry grants nothing, as the refused "" and "/" rows show.
    account.virtualdir = "music=/srv/Music;docs=/home/ann/docs/;empty=;";
    const std::vector<std::string> inside = {
        "/srv/Music", "/srv/Music/", "/srv/Music/a.mp3", "/srv/Music/x/y/z.ogg",
        "/home/ann/docs", "/home/ann/docs/", "/home/ann/docs/report.pdf",
        "/srv/Music/..a", "/srv/Music/a..",   // dots inside a name are no parent segment
    };
    for (const std::string& path : inside) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(IsInsideVirtualDirs(account, path));
    }
}

TEST(IsInsideVirtualDirs, RefusesEverythingElse) {
    TUserData account;
    account.virtualdir = "music=/srv/Music;docs=/home/ann/docs/;empty=;";
    const std::vector<std::string> outside = {
        "/srv/music/a.mp3",            // another folder on this system
        "/SRV/Music/a.mp3",
        "/srv/Music2/a.mp3",           // a sibling sharing the prefix
        "/srv/Musi",
        "/srv/Music/../secret",
        "/srv/Music/..",
        "/srv/Music/sub/..\\..\\x",
        "/srv/Music\\..\\x",
        "/home/ann/docs/../../etc/passwd",
        std::string("/srv/Music/a.mp3\0.txt", 22),
        "",
        "/",
        "relative/srv/Music",
    };
    for (const std::string& path : outside) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(IsInsideVirtualDirs(account, path));
    }
    // An account with no virtual folders refuses every path.
    EXPECT_FALSE(IsInsideVirtualDirs(TUserData{}, "/srv/Music/a.mp3"));
}

TEST(IsInsideVirtualDirs, RootShareHoldsEveryAbsolutePathButNoParentSegment) {
    TUserData account;
    account.virtualdir = "all=/;";
    // With the root as a folder, every absolute path is inside, but a ".." segment and a relative
    // path are still refused.
    EXPECT_TRUE(IsInsideVirtualDirs(account, "/etc/hostname"));
    EXPECT_TRUE(IsInsideVirtualDirs(account, "/"));
    EXPECT_FALSE(IsInsideVirtualDirs(account, "/etc/../x"));
    EXPECT_FALSE(IsInsideVirtualDirs(account, "etc"));
}

}  // namespace
}  // namespace qm
