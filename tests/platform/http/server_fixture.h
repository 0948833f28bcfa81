#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/http/http_server.h"

namespace qm::test {

// Runs a THttpServer on 127.0.0.1 at a free port with short time limits, and
// records what its events report.
class THttpServerTest : public ::testing::Test {
 protected:
  THttpServerTest();
  ~THttpServerTest() override;

  // Starts with fConfig and the recording events; the command goes to fHandler.
  void StartServer();
  uint16_t Port() const { return fServer.Port(); }
  // Waits (bounded) until pred holds; false on time-out.
  static bool WaitFor(const std::function<bool()>& pred, int timeoutMs = 5000);

  std::vector<std::string> Recorded(const std::vector<std::string>& list);

  THttpServerConfig fConfig;
  THttpServer fServer;
  std::function<void(THttpRequest&, THttpResponse&)> fHandler;

  std::mutex fLock;
  std::vector<std::string> fStarted;     // session ids, guarded by fLock
  std::vector<std::string> fEnded;       // session ids
  std::vector<std::thread::id> fEndedOn;  // the thread of each end event
  std::vector<std::string> fInvalid;     // session ids named by clients
  std::vector<std::string> fExceptions;  // diagnostics
  std::atomic<int> fConnects{0};
};

}  // namespace qm::test
