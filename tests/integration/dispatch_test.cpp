// Request dispatch end to end: login and logout, visitors, the routes and
// the refusals, through the real server on 127.0.0.1.
#include <string>
#include <vector>

#include "accounts/accounts.h"
#include "chat/chat_rooms.h"
#include "server_fixture.h"

namespace qm::test {
namespace {

using TDispatchTest = TServerTest;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Recognises the login page by a 200 status with both form fields in the body.
bool IsLoginPage(const THttpReply& reply) {
    return reply.Status == 200 && Contains(reply.Body, "name=\"username\"") && Contains(reply.Body, "name=\"password\"");
}

// Before any login, every path gets the login page, whether it names a known alias or not. None of
// the replies contain a.txt's content.
TEST_F(TDispatchTest, VisitorGetsLoginPageAsUtf8Html) {
    AddBob();
    StartServer();
    THttpClient client = Client();
    for (const std::string path : {"/", "/files/a.txt", "/files/"}) {
        SCOPED_TRACE(path);
        THttpReply reply = client.Get(path);
        EXPECT_TRUE(IsLoginPage(reply)) << reply.Body;
        EXPECT_EQ(reply.Header("Content-Type"), "text/html; charset=UTF-8");
        EXPECT_FALSE(Contains(reply.Body, "hello"));
    }
    EXPECT_TRUE(WaitForLog("127.0.0.1> Login page served."));
}

TEST_F(TDispatchTest, LoginListsRootAndLogoutEndsIt) {
    AddBob();
    StartServer();
    THttpClient client = Client();
    // LogInBob posts bob's credentials. The three log lines show the attempt, the success with the
    // display name, and the root listing that answers the login.
    LogInBob(client);
    EXPECT_TRUE(WaitForLog("127.0.0.1> Trying to log in as bob.."));
    EXPECT_TRUE(WaitForLog("127.0.0.1> Logged in as bob (\"Bobby\")."));
    EXPECT_TRUE(WaitForLog("127.0.0.1, bob> Browse /."));
    // A login also makes the user an active chat user, and logging out removes that.
    EXPECT_TRUE(IsActiveChatUser("bob"));

    // The session carries the login: a plain request is the user's.
    EXPECT_EQ(client.Get("/files/a.txt").Body, "hello");

    // The logout button sends "Anonymous" whatever the password field holds.
    THttpReply out = client.Post("/", {{"username", "Anonymous"}, {"password", "whatever"}});
    EXPECT_TRUE(IsLoginPage(out));
    EXPECT_TRUE(WaitForLog("127.0.0.1> Logged out."));
    EXPECT_FALSE(IsActiveChatUser("bob"));
    // After logout the same session is a visitor's again.
    EXPECT_TRUE(IsLoginPage(client.Get("/files/a.txt")));
}

// Each row uses a fresh client, so no session carries over between rows. A real attempt logs one
// trying line and one failure line. "Anonymous" is never an attempt, even with that account's real
// password. An empty name with an empty password logs neither line.
TEST_F(TDispatchTest, FailedLoginsAreLoggedAndLeaveNoCredentials) {
    AddBob();
    AddUser("Anonymous", "pw", "files=" + ShareFolder + ";");
    StartServer();
    struct TRow {
        std::string name, password;
        bool attempt;
    };
    const std::vector<TRow> rows = {
        {"bob", "wrong", true},
        {"Bob", "secret", true},       // names are compared exactly
        {"bob", "Secret", true},
        {"", "secret", true},          // an empty name with a password is an attempt
        {"Anonymous", "pw", false},    // that name always means logout
        {"", "", false},               // both empty: nothing happens
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.name + "/" + row.password);
        // Clearing the log before each request lets CountLog see only this row's lines.
        ClearLog();
        THttpClient client = Client();
        EXPECT_TRUE(IsLoginPage(client.Post("/", {{"username", row.name}, {"password", row.password}})));
        ASSERT_TRUE(WaitForLog("127.0.0.1> Login page served."));
        EXPECT_EQ(CountLog("127.0.0.1> Trying to log in as " + row.name + ".."), row.attempt ? 1 : 0);
        EXPECT_EQ(CountLog("127.0.0.1> Failed to log in."), row.attempt ? 1 : 0);

        // The next plain request is a visitor's and logs no second failure.
        ClearLog();
        EXPECT_TRUE(IsLoginPage(client.Get("/")));
        ASSERT_TRUE(WaitForLog("127.0.0.1> Login page served."));
        EXPECT_EQ(CountLog("127.0.0.1> Failed to log in."), 0);
    }
    // Even though an Anonymous account exists, posting its password never made it an active user.
    EXPECT_FALSE(IsActiveChatUser("Anonymous"));
}

// Credentials in the query string are not tried, for a GET or for a POST whose body holds other
// fields.
TEST_F(TDispatchTest, LoginFieldsInTheUrlAreIgnored) {
    AddBob();
    StartServer();
    THttpClient client = Client();
    EXPECT_TRUE(IsLoginPage(client.Get("/?username=bob&password=secret")));
    EXPECT_TRUE(IsLoginPage(client.Post("/?username=bob&password=secret", {{"x", "y"}})));
    ASSERT_TRUE(WaitForLog("127.0.0.1> Login page served."));
    EXPECT_EQ(CountLog("127.0.0.1> Trying to log in as bob.."), 0);
}

// The account is deleted while the session is live. The next request is then answered with the
// login page quietly, without a failure line.
TEST_F(TDispatchTest, ChangedPasswordMakesTheSessionAVisitorsWithoutFailure) {
    AddBob();
    StartServer();
    THttpClient client = Client();
    LogInBob(client);
    // An account deleted (or changed) in the meantime: credentials no longer match.
    ASSERT_TRUE(DeleteAccountByIndex(0));
    ClearLog();
    EXPECT_TRUE(IsLoginPage(client.Get("/files/")));
    ASSERT_TRUE(WaitForLog("127.0.0.1> Login page served."));
    EXPECT_EQ(CountLog("127.0.0.1> Failed to log in."), 0);
}

TEST_F(TDispatchTest, UserDocumentsAnswers) {
    AddBob();
    WriteFile(Root + "secret.txt", "top secret");
    StartServer();
    THttpClient client = Client();
    LogInBob(client);
    struct TRow {
        std::string path;
        long status;
        std::string bodyPart;
    };
    // Percent escapes are decoded before the path is checked, as the 404 text shows ".." for
    // %2e%2e. Backslash escapes and a NUL byte also end in a 404. A path whose first part names no
    // alias gets the root listing, even with "..". Every row must keep "top secret" out of the
    // reply.
    const std::vector<TRow> rows = {
        {"/files/a.txt", 200, "hello"},
        {"/FILES/a.txt", 200, "hello"},                       // aliases ignore case
        {"/files/", 200, "a.txt"},                             // folder listing
        {"/files/sub", 200, ""},                               // folder without final slash
        {"/nosuch/x.txt", 200, "href=\"/files\""},             // unknown alias: the root listing
        {"/files/missing.txt", 404, "File not found /files/missing.txt"},
        {"/files/../secret.txt", 404, "File not found /files/../secret.txt"},
        {"/files/%2e%2e/secret.txt", 404, "File not found /files/../secret.txt"},
        {"/files/sub/..%5c..%5csecret.txt", 404, "File not found"},
        {"/files/a.txt%00.jpg", 404, "File not found"},
        {"/nosuch/../secret.txt", 200, "href=\"/files\""},     // outside every alias: root listing
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.path);
        THttpReply reply = client.Get(row.path);
        EXPECT_EQ(reply.Status, row.status);
        if (!row.bodyPart.empty()) {
            EXPECT_TRUE(Contains(reply.Body, row.bodyPart)) << reply.Body;
        }
        EXPECT_FALSE(Contains(reply.Body, "top secret"));
    }
    // The row without a final slash is logged as browsing the folder sub.
    EXPECT_TRUE(WaitForLog("127.0.0.1, bob> Browse /files/sub."));
    EXPECT_TRUE(WaitForLog("127.0.0.1, bob> File not found /files/missing.txt"));
}

// Anyone may fetch from the icon folder, and only the last name of the path is used. Every row
// ends in logo.png, including the ".." forms and one under /files/, and each gets the icon
// folder's copy. Two files share that name, so the body shows which folder answered.
TEST_F(TDispatchTest, IconFolderAnswersByFinalNameOnly) {
    AddBob();
    StartServer();
    WriteFile(DataFolder + "icon-cache/logo.png", "LOGO");
    WriteFile(DataFolder + "logo.png", "DATA FOLDER");
    THttpClient visitor = Client();
    struct TRow {
        std::string path;
        long status;
        std::string body;
    };
    const std::vector<TRow> rows = {
        {"/icon-cache/logo.png", 200, "LOGO"},
        {"/ICON-CACHE/logo.png", 200, "LOGO"},
        {"/icon-cache/x/../logo.png", 200, "LOGO"},
        {"/icon-cache/../logo.png", 200, "LOGO"},
        {"/files/icon-cache/..%2flogo.png", 200, "LOGO"},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.path);
        THttpReply reply = visitor.Get(row.path);
        EXPECT_EQ(reply.Status, row.status);
        EXPECT_EQ(reply.Body, row.body);
    }
    // FolderExt.bmp is served without this test writing it. "BM" is the start of every BMP file.
    THttpReply folderPicture = visitor.Get("/icon-cache/FolderExt.bmp");
    EXPECT_EQ(folderPicture.Status, 200);
    EXPECT_EQ(folderPicture.Body.substr(0, 2), "BM");

    // "." or ".." as the final name would name the icon folder or the data folder.
    THttpClient user = Client();
    LogInBob(user);
    // A final name of "." or ".." must not resolve to a folder. The reply is a 404 and contains no
    // listing that shows accounts.list.
    for (const std::string path : {"/icon-cache/FolderExt.bmp/..", "/icon-cache/FolderExt.bmp/."}) {
        SCOPED_TRACE(path);
        THttpReply reply = user.Get(path);
        EXPECT_EQ(reply.Status, 404);
        EXPECT_FALSE(Contains(reply.Body, "accounts.list"));
    }
}

// Deleting a file or making a folder needs a logged-in user and a posted form. Acts in a GET query
// string are ignored, and the reply is still a 200 page.
TEST_F(TDispatchTest, DiskActionsNeedAUserAndAPost) {
    AddBob();
    StartServer();
    const std::string victim = ShareFolder + "a.txt";

    // A visitor's act is dropped: the login page, nothing deleted.
    THttpClient visitor = Client();
    EXPECT_TRUE(IsLoginPage(visitor.Post("/files/", {{"act", "DEL"}, {"filename", victim}})));
    EXPECT_TRUE(Exists(victim));

    // A link (GET) never deletes or makes anything, even for a user.
    THttpClient user = Client();
    LogInBob(user);
    EXPECT_EQ(user.Get("/files/?act=DEL&filename=" + UrlEncode(victim)).Status, 200);
    EXPECT_EQ(user.Get("/files/?act=MKD&dir=made&curr=" + UrlEncode(ShareFolder)).Status, 200);
    EXPECT_TRUE(Exists(victim));
    EXPECT_FALSE(Exists(ShareFolder + "made"));

    // The same as form posts act, and the answer is the folder's listing.
    THttpReply made = user.Post("/files/", {{"act", "MKD"}, {"dir", "made"}, {"curr", ShareFolder}});
    EXPECT_EQ(made.Status, 200);
    EXPECT_TRUE(Exists(ShareFolder + "made"));
    // The reply to MKD is the listing of /files/, which now shows the new folder.
    EXPECT_TRUE(Contains(made.Body, "made")) << made.Body;
    EXPECT_TRUE(WaitForLog("127.0.0.1, bob> Browse /files/."));
    EXPECT_EQ(user.Post("/files/", {{"act", "DEL"}, {"filename", victim}}).Status, 200);
    EXPECT_FALSE(Exists(victim));
}

// ann has a default TUserData, and the test expects her to get neither the upload nor the
// make-directory form. Such a request falls back to the listing of /files/.
TEST_F(TDispatchTest, FormPagesFollowTheRights) {
    TUserData none;
    AddUser("ann", "pw", "files=" + ShareFolder + ";", none);
    AddBob();
    StartServer();
    struct TRow {
        std::string user, password, act, log;
    };
    const std::vector<TRow> rows = {
        {"bob", "secret", "UPLOAD", "127.0.0.1, bob> Upload form served."},
        {"bob", "secret", "MKDIR", "127.0.0.1, bob> Make directory form served."},
        {"ann", "pw", "UPLOAD", "127.0.0.1, ann> Browse /files/."},  // no right: the listing
        {"ann", "pw", "MKDIR", "127.0.0.1, ann> Browse /files/."},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.user + " " + row.act);
        THttpClient client = Client();
        // Logs in by hand so each row can use a different user on a fresh client.
        ASSERT_EQ(client.Post("/", {{"username", row.user}, {"password", row.password}}).Status, 200);
        ClearLog();
        THttpReply reply = client.Get("/files/?act=" + row.act);
        EXPECT_EQ(reply.Status, 200);
        EXPECT_TRUE(WaitForLog(row.log));
    }
}

TEST_F(TDispatchTest, UploadGoesIntoTheLastListedFolder) {
    AddBob();
    StartServer();
    THttpClient client = Client();
    LogInBob(client);
    // The upload goes into the folder the session listed last, so this GET of sub/ must come
    // before the post.
    ASSERT_EQ(client.Get("/files/sub/").Status, 200);
    THttpReply reply = client.PostFile("/files/sub/", "up.txt", "uploaded bytes");
    EXPECT_EQ(reply.Status, 200);
    EXPECT_EQ(ReadFile(ShareFolder + "sub/up.txt"), "uploaded bytes");

    // A visitor's body is never written anywhere.
    THttpClient visitor = Client();
    // A visitor's upload is answered with the login page, and no file is written.
    EXPECT_TRUE(IsLoginPage(visitor.PostFile("/files/sub/", "evil.txt", "x")));
    EXPECT_FALSE(Exists(ShareFolder + "sub/evil.txt"));
}

}  // namespace
}  // namespace qm::test
