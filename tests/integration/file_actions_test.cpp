/*
 * Drives the running server's file actions end to end: each test posts delete, make-folder or
 * remove-folder forms to the /files/ listing, then checks the reply page, the server log and the
 * disk. SetUp adds bob and a guest whose rights string names only the share folder, starts the
 * server and logs bob in once. Act clears the log before every post, so each wait matches only
 * lines caused by that action. Each table runs in order, so later rows depend on what earlier rows
 * did to the disk. Each of the first three tests ends with a guest attempt that must be refused.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "server_fixture.h"
#include "util/trash.h"

namespace qm::test {
namespace {

namespace fs = std::filesystem;

using TFields = std::vector<std::pair<std::string, std::string>>;

class FileActionsTest : public TServerTest {
  protected:
    // Accounts are added before StartServer, and bob logs in only after it, because a login needs
    // a running server to answer.
    void SetUp() override {
        TServerTest::SetUp();
        AddBob();
        TUserData none;
        AddUser("guest", "pw", "files=" + ShareFolder + ";", none);
        StartServer();
        fBob = Client();
        LogInBob(fBob);
    }

    // Posts an action to the share's listing, as the listing's forms do, and
    // checks the answer: the message page with message, or (message empty)
    // the refreshed listing.
    void Act(THttpClient& client, const std::string& user, const TFields& fields, const std::string& message) {
        // Without clearing, a wait could match a line left by an earlier row; the two deletions of
        // old.txt, for example, would both find the first row's log.
        ClearLog();
        THttpReply reply = client.Post("/files/", fields);
        EXPECT_EQ(reply.Status, 200);
        // On success the server answers with the listing again, which logs a Browse line for
        // /files/ instead of a message.
        if (message.empty()) {
            EXPECT_TRUE(WaitForLog("127.0.0.1, " + user + "> Browse /files/.")) << reply.Body;
        } else {
            // A refusal or failure must show up both on the message page and in the log under the
            // acting user.
            EXPECT_NE(reply.Body.find(message), std::string::npos) << reply.Body;
            EXPECT_TRUE(WaitForLog("127.0.0.1, " + user + "> " + message));
        }
    }

    // Port 0 never carries a request: SetUp assigns a client from Client() once the server is up.
    THttpClient fBob{0};
};

TEST_F(FileActionsTest, DeleteMovesTheFileToTheTrash) {
    // Unique content, so the trashed copy can be told from other tests' files.
    const std::string content = "bye from " + Root;
    WriteFile(ShareFolder + "old.txt", content);
    WriteFile(ShareFolder + "a+b.txt", "plus");
    WriteFile(ShareFolder + "100%41.txt", "percent");
    const std::string outside = Root + "outside.txt";
    WriteFile(outside, "keep");
    struct TRow {
        std::string filename;
        std::string message;  // empty: deleted, the listing follows
        std::string log;
    };
    // Row order matters: the second row finds old.txt already gone, and "sub" is a folder, so
    // deleting it as a file reports "not found". The last row's expected text shows backslashes
    // turned into slashes before the path is confined to the share.
    const std::vector<TRow> rows = {
        {ShareFolder + "old.txt", "", "File " + ShareFolder + "old.txt deleted."},
        {ShareFolder + "old.txt", "File not found " + ShareFolder + "old.txt.", ""},
        {ShareFolder + "sub", "File not found " + ShareFolder + "sub.", ""},
        // Decoded once only: "+" and "%41" are part of the names.
        {ShareFolder + "a+b.txt", "", "File " + ShareFolder + "a+b.txt deleted."},
        {ShareFolder + "100%41.txt", "", "File " + ShareFolder + "100%41.txt deleted."},
        {outside, "Not allowed to delete " + outside + ".", ""},
        {ShareFolder + "../outside.txt", "Not allowed to delete " + ShareFolder + "../outside.txt.", ""},
        {ShareFolder + "sub\\..\\..\\outside.txt", "Not allowed to delete " + ShareFolder + "sub/../../outside.txt.",
         ""},
    };
    for (const TRow& row : rows) {
        // Labels any failure inside Act with the row's file name.
        SCOPED_TRACE(row.filename);
        Act(fBob, "bob", {{"act", "DEL"}, {"filename", row.filename}}, row.message);
        // Act checks only the Browse line on success; the "deleted" line is checked here.
        if (!row.log.empty()) {
            EXPECT_TRUE(WaitForLog("127.0.0.1, bob> " + row.log));
        }
    }
    EXPECT_FALSE(Exists(ShareFolder + "old.txt"));
    bool trashed = false;
    // A deletion is expected to land in the user's trash, so the test searches
    // HomeTrashFolder()/files for a file holding this run's unique content.
    const std::string trash = HomeTrashFolder() + "/files";
    // skip_permission_denied keeps unreadable entries from throwing; once a match is found, the ||
    // skips reading the rest.
    for (const auto& entry : fs::directory_iterator(trash, fs::directory_options::skip_permission_denied))
        trashed = trashed || ReadFile(entry.path()) == content;
    EXPECT_TRUE(trashed) << "no copy in " << trash;
    // Both refused paths to outside.txt must leave its content unchanged.
    EXPECT_EQ(ReadFile(outside), "keep");
    EXPECT_FALSE(Exists(ShareFolder + "a+b.txt"));
    EXPECT_FALSE(Exists(ShareFolder + "100%41.txt"));

    THttpClient guest = Client();
    // A guest session starts with a form login at "/".
    ASSERT_EQ(guest.Post("/", {{"username", "guest"}, {"password", "pw"}}).Status, 200);
    Act(guest, "guest", {{"act", "DEL"}, {"filename", ShareFolder + "a.txt"}},
        "Not allowed to delete " + ShareFolder + "a.txt.");
    // Even inside the share the guest is refused, and a.txt keeps its content.
    EXPECT_EQ(ReadFile(ShareFolder + "a.txt"), "hello");
}

TEST_F(FileActionsTest, MakeFolderCreatesEveryLevel) {
    // A plain file named "file" makes "file/inner" impossible to create, which drives the "Failed
    // to make" row.
    WriteFile(ShareFolder + "file", "in the way");
    // Drops the trailing separator, so a ShareFolder of "/r/share/" gives "/r/share"; this checks
    // that the server joins curr and dir with a separator of its own.
    const std::string share = ShareFolder.substr(0, ShareFolder.size() - 1);
    struct TRow {
        std::string curr, dir;
        std::string path;     // the folder the action names
        std::string failure;  // empty: created
    };
    // The rows show that curr and dir are joined: an empty dir names curr itself with a trailing
    // slash, backslashes in dir become slashes, and every level of "two/levels" is made.
    const std::vector<TRow> rows = {
        {ShareFolder, "new", ShareFolder + "new", ""},
        {ShareFolder, "new", ShareFolder + "new", ""},  // an existing folder counts as made
        {ShareFolder + "sub", "", ShareFolder + "sub/", ""},
        {ShareFolder, "two\\levels", ShareFolder + "two/levels", ""},
        {share, "x/y", ShareFolder + "x/y", ""},
        // The backslash is a separator before the path is confined: this
        // names share/esc, never an entry "share\esc" beside the share.
        {share + "\\esc", "", ShareFolder + "esc/", ""},
        {ShareFolder, "../escape", "", "Not allowed to make " + ShareFolder + "../escape."},
        {ShareFolder, "..\\escape", "", "Not allowed to make " + ShareFolder + "../escape."},
        {Root, "escape", "", "Not allowed to make " + Root + "escape."},
        {ShareFolder, "file/inner", "", "Failed to make " + ShareFolder + "file/inner."},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.curr + " + " + row.dir);
        Act(fBob, "bob", {{"act", "MKD"}, {"curr", row.curr}, {"dir", row.dir}}, row.failure);
        if (row.failure.empty()) {
            // Success is proved by the "created" log line and by the folder now existing.
            EXPECT_TRUE(WaitForLog("127.0.0.1, bob> Directory " + row.path + " created."));
            EXPECT_TRUE(fs::is_directory(row.path));
        }
    }
    // Neither escape row may have created anything beside the share.
    EXPECT_FALSE(Exists(Root + "escape"));
    // The backslash row must not leave an entry whose name contains a backslash.
    EXPECT_FALSE(Exists(share + "\\esc"));

    THttpClient guest = Client();
    ASSERT_EQ(guest.Post("/", {{"username", "guest"}, {"password", "pw"}}).Status, 200);
    // The guest's rights do not cover making folders, even inside the share.
    Act(guest, "guest", {{"act", "MKD"}, {"curr", ShareFolder}, {"dir", "g"}},
        "Not allowed to make " + ShareFolder + "g.");
    EXPECT_FALSE(Exists(ShareFolder + "g"));
}

TEST_F(FileActionsTest, RemoveFolderTakesOnlyAnEmptyFolder) {
    // Sets up an empty folder, a non-empty one and a folder outside the share.
    fs::create_directories(ShareFolder + "empty");
    fs::create_directories(ShareFolder + "full");
    WriteFile(ShareFolder + "full/f.txt", "f");
    fs::create_directories(Root + "elsewhere");
    struct TRow {
        std::string dir;
        std::string failure;  // empty: the listing follows
        std::string log;      // the success line, if any
    };
    // A file or a missing path under RMD gets the plain listing and no log line; only the refused
    // rows show a message.
    const std::vector<TRow> rows = {
        {ShareFolder + "empty", "", "Directory " + ShareFolder + "empty removed."},
        {ShareFolder + "full", "Failed to remove directory " + ShareFolder + "full.", ""},
        {ShareFolder + "a.txt", "", ""},  // not a folder: nothing happens
        {ShareFolder + "ghost", "", ""},  // nothing there: nothing happens
        {Root + "elsewhere", "Not allowed to remove " + Root + "elsewhere.", ""},
        {ShareFolder + "sub/../../elsewhere", "Not allowed to remove " + ShareFolder + "sub/../../elsewhere.", ""},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.dir);
        Act(fBob, "bob", {{"act", "RMD"}, {"dir", row.dir}}, row.failure);
        if (!row.log.empty()) {
            EXPECT_TRUE(WaitForLog("127.0.0.1, bob> " + row.log));
        } else {
            // For rows without a success line, no log line since Act's ClearLog may mention a
            // removal, so nothing was removed silently.
            for (const std::string& line : Log()) EXPECT_EQ(line.find(" removed."), std::string::npos) << line;
        }
    }
    EXPECT_FALSE(Exists(ShareFolder + "empty"));
    // The failed removal must leave the non-empty folder and its file in place.
    EXPECT_TRUE(Exists(ShareFolder + "full/f.txt"));
    EXPECT_TRUE(Exists(ShareFolder + "a.txt"));
    EXPECT_TRUE(Exists(Root + "elsewhere"));

    THttpClient guest = Client();
    ASSERT_EQ(guest.Post("/", {{"username", "guest"}, {"password", "pw"}}).Status, 200);
    Act(guest, "guest", {{"act", "RMD"}, {"dir", ShareFolder + "sub"}},
        "Not allowed to remove " + ShareFolder + "sub.");
    // The guest's refusal leaves sub in place.
    EXPECT_TRUE(Exists(ShareFolder + "sub"));
}

TEST_F(FileActionsTest, ActionsInTheAddressAreIgnored) {
    // Only a POST body changes the disk; a link or picture address cannot.
    ClearLog();
    // UrlEncode turns the slashes of the path into %2F, so the whole path travels as one query
    // value on a GET.
    THttpReply reply = fBob.Get("/files/?act=DEL&filename=" + UrlEncode(ShareFolder + "a.txt"));
    EXPECT_EQ(reply.Status, 200);
    // The GET is answered normally, yet the file keeps its content.
    EXPECT_EQ(ReadFile(ShareFolder + "a.txt"), "hello");
}

}  // namespace
}  // namespace qm::test
