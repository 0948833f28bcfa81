/*
 * Exercises the server's session cookies through raw GET requests. Each request runs the fixture
 * handler, which locks the request's session, reads its "count" value, appends "x", and answers
 * with the session id and the old count. A body of "id x" therefore shows that the session is the
 * same as on an earlier request. CookieId accepts only the exact Set-Cookie form; started, ended
 * and invalid session ids come from the fixture's recorded events. A final test covers
 * TSessionContent as name=value lines.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "raw_client.h"
#include "server_fixture.h"

namespace qm::test {
namespace {

class SessionTest : public THttpServerTest {
 protected:
  void SetUp() override {
    // The body names the request's session and shows its stored counter.
    fHandler = [](THttpRequest& request, THttpResponse& response) {
      // The lock serialises updates to the same session's count.
      std::lock_guard<THttpSession> guard(*request.Session);
      std::string count = request.Session->Content.Values("count");
      request.Session->Content.SetValues("count", count + "x");
      response.ContentText = request.Session->SessionID() + " " + count;
    };
  }

  TRawAnswer Get(const std::string& cookie = "") {
    std::string request = "GET / HTTP/1.1\r\nHost: x\r\n";
    if (!cookie.empty()) request += "Cookie: " + cookie + "\r\n";
    return Exchange(Port(), request + "\r\n");
  }

  // The id that an answer's Set-Cookie hands out.
  static std::string CookieId(const TRawAnswer& answer) {
    // The header must be the prefix, then exactly 32 lowercase hex characters, then this suffix.
    // Any other length or shape gives "".
    const std::string prefix = "IDHTTPSESSIONID=", suffix = "; HttpOnly; SameSite=Lax; Path=/";
    std::string header = answer.Header("set-cookie");
    if (header.size() != prefix.size() + 32 + suffix.size() || header.rfind(prefix, 0) != 0 ||
        header.compare(prefix.size() + 32, std::string::npos, suffix) != 0)
      return "";
    std::string id = header.substr(prefix.size(), 32);
    return id.find_first_not_of("0123456789abcdef") == std::string::npos ? id : "";
  }
};

// Three steps: a new session, the same one reused through its cookie, and an unknown id replaced
// by a fresh session.
TEST_F(SessionTest, StartsKeepsAndReplacesSessions) {
  StartServer();
  TRawAnswer first = Get();
  std::string id = CookieId(first);
  ASSERT_FALSE(id.empty()) << first.Header("set-cookie");
  EXPECT_EQ(first.Body, id + " ");
  EXPECT_EQ(Recorded(fStarted), std::vector<std::string>{id});

  // Other cookies around it do not matter; the content lives on.
  TRawAnswer again = Get("theme=dark; IDHTTPSESSIONID=" + id + "; lang=en");
  // The first request stored "x" under count, so the second one reads it back.
  EXPECT_EQ(again.Body, id + " x");
  EXPECT_EQ(again.HeaderCount("set-cookie"), 0u);
  EXPECT_EQ(Recorded(fStarted).size(), 1u);

  // An unknown id is reported and replaced by a new session.
  const std::string stale = "0123456789abcdef0123456789abcdef";
  TRawAnswer replaced = Get("IDHTTPSESSIONID=" + stale);
  std::string fresh = CookieId(replaced);
  EXPECT_FALSE(fresh.empty());
  EXPECT_NE(fresh, id);
  EXPECT_EQ(replaced.Body, fresh + " ");
  EXPECT_EQ(Recorded(fInvalid), std::vector<std::string>{stale});
  EXPECT_EQ(Recorded(fStarted).size(), 2u);
  // Two sessions exist: the first one and the replacement. The stale id never existed.
  EXPECT_EQ(fServer.SessionCount(), 2);
}

TEST_F(SessionTest, IdleSessionExpiresWithEndEvent) {
  // With a 200 ms limit, the busy session gets a request every 60 ms for 360 ms, while the idle
  // one gets none and must end first.
  fConfig.SessionTimeoutMs = 200;
  StartServer();
  std::string idle = CookieId(Get());
  std::string busy = CookieId(Get());
  ASSERT_FALSE(idle.empty());
  // Requests keep a session alive past the time-out.
  for (int i = 0; i < 6; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    Get("IDHTTPSESSIONID=" + busy);
  }
  ASSERT_TRUE(WaitFor([&] { return !Recorded(fEnded).empty(); }));
  EXPECT_EQ(Recorded(fEnded).front(), idle);

  // Once expired, the old id is reported as invalid and a new cookie is handed out.
  TRawAnswer after = Get("IDHTTPSESSIONID=" + idle);
  EXPECT_FALSE(CookieId(after).empty());
  EXPECT_EQ(Recorded(fInvalid), std::vector<std::string>{idle});
}

TEST_F(SessionTest, SlowBodyKeepsItsSessionAlive) {
  // Twenty 1-byte sends at 100 ms apiece take about 2 s, several 300 ms session limits, but each
  // gap is far below the fixture's 3000 ms stall limit.
  fConfig.SessionTimeoutMs = 300;
  StartServer();
  std::string id = CookieId(Get());
  ASSERT_FALSE(id.empty());
  TRawClient client(Port());
  ASSERT_TRUE(client.Send("POST / HTTP/1.1\r\nHost: x\r\nCookie: IDHTTPSESSIONID=" + id +
                          "\r\nContent-Type: application/octet-stream\r\nContent-Length: 20\r\n\r\n"));
  // The body takes several time-outs to arrive, each piece well within the stall limit.
  for (int i = 0; i < 20; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(client.Send("b"));
  }
  // The first Get stored "x", so the POST reads "x" back as its count.
  EXPECT_EQ(ParseAnswer(client.ReadAll()).Body, id + " x");
  EXPECT_TRUE(Recorded(fEnded).empty());
}

TEST_F(SessionTest, StopEndsEverySessionOnStoppingThread) {
  StartServer();
  std::string a = CookieId(Get());
  std::string b = CookieId(Get());
  // Stop runs on the test thread, and both end events must have run on it too.
  fServer.Stop();
  std::vector<std::string> ended = Recorded(fEnded);
  std::sort(ended.begin(), ended.end());
  std::vector<std::string> expected{a, b};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(ended, expected);
  // fEndedOn is read directly under fLock because Recorded takes only string lists.
  std::lock_guard<std::mutex> guard(fLock);
  EXPECT_EQ(fEndedOn, (std::vector<std::thread::id>{std::this_thread::get_id(), std::this_thread::get_id()}));
  EXPECT_FALSE(fServer.Active());
  EXPECT_EQ(fServer.SessionCount(), 0);
}

// An empty value removes the line. Names must match in full, so "user" does not find "username".
// Everything after the first "=" is the value.
TEST(SessionContent, ValuesBehaveLikeNameValueLines) {
  TSessionContent content;
  content.Add("username", "ann");
  content.Add("password", "");
  EXPECT_EQ(content.Values("username"), "ann");
  EXPECT_EQ(content.IndexOfName("password"), 1);
  EXPECT_EQ(content.IndexOfName("user"), -1);
  content.SetValues("username", "bob");
  content.SetValues("password", "");  // an empty value removes the line
  content.SetValues("extra", "a=b");
  ASSERT_EQ(content.Count(), 2u);
  EXPECT_EQ(content[0], "username=bob");
  EXPECT_EQ(content[1], "extra=a=b");
  EXPECT_EQ(content.Values("extra"), "a=b");
  content.Remove("username");
  EXPECT_EQ(content.Values("username"), "");
}

}  // namespace
}  // namespace qm::test
