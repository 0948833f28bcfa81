// Sessions end to end: the cookie, the time-out and the end of every
// session when the server stops.
#include <chrono>
#include <string>
#include <thread>

#include "chat/chat_rooms.h"
#include "server_fixture.h"
#include "settings/settings.h"

namespace qm::test {
namespace {

using TSessionTest = TServerTest;

// "IDHTTPSESSIONID=" + 32 lower-case hex digits + the cookie's attributes.
bool IsSessionCookie(const std::string& text) {
    const std::string prefix = "IDHTTPSESSIONID=";
    const std::string suffix = "; HttpOnly; SameSite=Lax; Path=/";
    if (text.size() != prefix.size() + 32 + suffix.size()) return false;
    if (text.compare(0, prefix.size(), prefix) != 0 || text.compare(prefix.size() + 32, suffix.size(), suffix) != 0) {
        return false;
    }
    return text.substr(prefix.size(), 32).find_first_not_of("0123456789abcdef") == std::string::npos;
}

bool WaitForSessions(const TServerLifecycle& lifecycle, int count) {
    for (int i = 0; i < 500; ++i) {
        if (lifecycle.SessionsRunning() == count) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST_F(TSessionTest, CookieIsRandomHttpOnlyAndLax) {
    StartServer();
    THttpClient first = Client();
    THttpReply reply = first.Get("/");
    EXPECT_TRUE(IsSessionCookie(reply.Header("Set-Cookie"))) << reply.Header("Set-Cookie");
    EXPECT_EQ(reply.Header("Server"), "Quillmoor");
    EXPECT_EQ(Lifecycle.SessionsRunning(), 1);
    EXPECT_TRUE(WaitForLog("127.0.0.1> Session started."));

    // The same browser keeps its session; another gets a different id.
    EXPECT_EQ(first.Get("/").Header("Set-Cookie"), "");
    THttpClient second = Client();
    second.Get("/");
    EXPECT_NE(second.SessionId(), first.SessionId());
    EXPECT_EQ(Lifecycle.SessionsRunning(), 2);

    // An id the server does not know starts a new session.
    THttpClient stale = Client();
    stale.SetSessionId("0123456789abcdef0123456789abcdef");
    stale.Get("/");
    EXPECT_NE(stale.SessionId(), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(Lifecycle.SessionsRunning(), 3);
}

TEST_F(TSessionTest, IdleSessionEndsAndForgetsItsUser) {
    AddBob();
    WriteSetting(&TSettings::SessionTimeout, 1500);
    StartServer();
    THttpClient client = Client();
    LogInBob(client);
    ASSERT_TRUE(IsActiveChatUser("bob"));
    const std::string oldId = client.SessionId();

    ASSERT_TRUE(WaitForSessions(Lifecycle, 0));
    EXPECT_TRUE(WaitForLog("127.0.0.1> Session ended."));
    EXPECT_FALSE(IsActiveChatUser("bob"));

    // The browser's old cookie now gets a fresh visitor's session.
    THttpReply reply = client.Get("/files/a.txt");
    EXPECT_NE(reply.Body, "hello");
    EXPECT_NE(client.SessionId(), oldId);
}

TEST_F(TSessionTest, StopEndsEverySessionThenLogsTheStop) {
    AddBob();
    StartServer();
    THttpClient one = Client();
    THttpClient two = Client();
    LogInBob(one);
    two.Get("/");
    ASSERT_EQ(Lifecycle.SessionsRunning(), 2);
    ASSERT_TRUE(WaitForLog("127.0.0.1, bob> Browse /."));
    ASSERT_TRUE(WaitForLog("127.0.0.1> Login page served."));
    ClearLog();

    EXPECT_FALSE(Lifecycle.Toggle());
    EXPECT_EQ(Lifecycle.SessionsRunning(), 0);
    EXPECT_EQ(Lifecycle.StartTime(), 0);
    EXPECT_FALSE(IsActiveChatUser("bob"));
    const std::vector<std::string> expected = {"127.0.0.1> Session ended.", "127.0.0.1> Session ended.",
                                               "Server stopped."};
    EXPECT_EQ(Log(), expected);
    // Nothing answers any more.
    EXPECT_EQ(one.Get("/").Status, 0);
}

}  // namespace
}  // namespace qm::test
