#include "server_fixture.h"

#include <chrono>
#include <thread>

namespace qm::test {

THttpServerTest::THttpServerTest() {
  // With port 0, StartServer asserts that Port() is non-zero once the server is running.
  fConfig.Port = 0;
  fConfig.BindAddress = "127.0.0.1";
  fConfig.ServerName = "Quillmoor test";
  fConfig.HeaderTimeoutMs = 3000;
  fConfig.StallTimeoutMs = 3000;
  fConfig.StopWaitMs = 5000;
}

THttpServerTest::~THttpServerTest() { fServer.Stop(); }

void THttpServerTest::StartServer() {
  fServer.Events.OnCommand = [this](THttpRequest& request, THttpResponse& response) {
    // fHandler is looked up on every command, so a test may replace it after StartServer.
    if (fHandler) fHandler(request, response);
  };
  fServer.Events.OnConnect = [this](const std::string&) { ++fConnects; };
  fServer.Events.OnSessionStart = [this](THttpSession& s) {
    std::lock_guard<std::mutex> guard(fLock);
    fStarted.push_back(s.SessionID());
  };
  fServer.Events.OnSessionEnd = [this](THttpSession& s) {
    std::lock_guard<std::mutex> guard(fLock);
    fEnded.push_back(s.SessionID());
    // The thread is recorded so a test can check which thread the end events ran on.
    fEndedOn.push_back(std::this_thread::get_id());
  };
  fServer.Events.OnInvalidSession = [this](const std::string&, const std::string& id) {
    std::lock_guard<std::mutex> guard(fLock);
    fInvalid.push_back(id);
  };
  fServer.Events.OnException = [this](const std::string& what) {
    std::lock_guard<std::mutex> guard(fLock);
    fExceptions.push_back(what);
  };
  ASSERT_TRUE(fServer.Start(fConfig)) << fServer.LastError();
  ASSERT_NE(fServer.Port(), 0);
}

// Polls every 10 ms and checks once more at the deadline, so a condition that turns true just then
// still counts.
bool THttpServerTest::WaitFor(const std::function<bool()>& pred, int timeoutMs) {
  for (int waited = 0; waited < timeoutMs; waited += 10) {
    if (pred()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return pred();
}

// The copy is taken while fLock is held, so the list cannot change midway.
std::vector<std::string> THttpServerTest::Recorded(const std::vector<std::string>& list) {
  std::lock_guard<std::mutex> guard(fLock);
  return list;
}

}  // namespace qm::test
