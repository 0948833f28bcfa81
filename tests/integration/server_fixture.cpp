/*
 * Supplies the shared integration fixture. SetUp makes a private temporary root holding data and
 * share folders and runs the program's start-up with options pointing there. The server itself
 * starts only when a test calls StartServer, and TearDown shuts down and deletes the root. Log
 * lines are drained from the program's log list into fLog, so a line taken once stays visible to
 * CountLog until ClearLog.
 */
#include "server_fixture.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "accounts/accounts.h"
#include "accounts/password.h"
#include "log/log_list.h"
#include "util/date_time.h"

namespace qm::test {

namespace {

// mkdtemp fills in the XXXXXX in place and creates the folder; an empty or unset TMPDIR falls back
// to /tmp. The trailing "/" lets callers append names directly, and failure returns an empty
// string that SetUp asserts against.
std::string MakeTempFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != 0 ? base : "/tmp") + "/qm-integration-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) return {};
    return pattern + "/";
}

}  // namespace

// Virtual so a test can change start-up options; the program folder comes from a build-time macro.
TStartupOptions TServerTest::Options() {
    TStartupOptions options;
    options.DataFolder = DataFolder;
    options.ProgramFolder = QUILLMOOR_TEST_RESOURCES;
    options.PortOverride = 0;
    options.BindAddress = "127.0.0.1";
    return options;
}

// A failing ASSERT returns from SetUp early, so StartUp never runs on a missing root.
void TServerTest::SetUp() {
    Root = MakeTempFolder();
    ASSERT_FALSE(Root.empty());
    DataFolder = Root + "data/";
    ShareFolder = Root + "share/";
    std::filesystem::create_directories(ShareFolder + "sub");
    WriteFile(ShareFolder + "a.txt", "hello");
    ASSERT_TRUE(Lifecycle.StartUp(Options()));
}

// Shutdown comes before TearDown. Removal errors go into ignored, so a leftover folder does not
// throw.
void TServerTest::TearDown() {
    Lifecycle.Shutdown();
    Lifecycle.TearDown();
    std::error_code ignored;
    std::filesystem::remove_all(Root, ignored);
}

void TServerTest::StartServer() {
    ASSERT_TRUE(Lifecycle.Start());
    // A zero port would mean nothing was bound, and every Client() would then point nowhere.
    ASSERT_NE(Port(), 0);
}

void TServerTest::AddUser(const std::string& name, const std::string& password, const std::string& virtualdir,
                          TUserData rights) {
    // The caller's rights are taken by value; the name, the hashed password and the folders
    // overwrite whatever it set.
    rights.user = name;
    rights.pass = HashPassword(password);
    rights.virtualdir = virtualdir;
    ASSERT_TRUE(AddAccount(rights));
}

void TServerTest::AddBob() {
    TUserData rights;
    rights.nick = "Bobby";
    rights.allow_upload = rights.allow_makedirectory = rights.allow_deletefile = rights.allow_deletedirectory = true;
    AddUser("bob", "secret", "files=" + ShareFolder + ";", rights);
}

void TServerTest::LogInBob(THttpClient& client) {
    // Success is recognised by the listing's link to /files, the alias AddBob gives the share
    // folder.
    THttpReply reply = client.Post("/", {{"username", "bob"}, {"password", "secret"}});
    ASSERT_EQ(reply.Status, 200);
    ASSERT_NE(reply.Body.find("href=\"/files\""), std::string::npos) << reply.Body;
}

// Drains every pending line into fLog and drops the times; the returned reference changes on later
// calls.
const std::vector<std::string>& TServerTest::Log() {
    std::string text;
    TDateTime time = 0;
    while (TakeLogLine(text, time)) fLog.push_back(text);
    return fLog;
}

bool TServerTest::WaitForLog(const std::string& line) {
    // Request-side lines are added after the answer went out, so a client
    // may see the answer first.
    for (int i = 0; i < 500; ++i) {
        if (CountLog(line) > 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

int TServerTest::CountLog(const std::string& line) {
    int count = 0;
    // Log() drains first, so the count includes lines written since the last call.
    for (const std::string& text : Log()) count += text == line ? 1 : 0;
    return count;
}

void TServerTest::ClearLog() {
    // Draining before clearing keeps pending lines from appearing after the clear.
    Log();
    fLog.clear();
}

void TServerTest::WriteFile(const std::string& path, const std::string& content) {
    // Truncates any existing file; open or write failures are not reported.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

std::string TServerTest::ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool TServerTest::Exists(const std::string& path) { return std::filesystem::exists(path); }

}  // namespace qm::test
