/*
 * Checks the server's limits with raw clients. A connection over the cap gets a 503, a slow header
 * or a stalled body gets a 408 or is dropped, and every way a connection can end releases its
 * descriptors. A port already in use makes Start fail. Each test changes fConfig before
 * StartServer, and the handler answers "served", so a normal exchange is easy to recognise.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "raw_client.h"
#include "server_fixture.h"

namespace qm::test {
namespace {

class LimitsTest : public THttpServerTest {
 protected:
  // Sets only the handler. Each test sets its limits in fConfig and then starts the server itself.
  void SetUp() override {
    fHandler = [](THttpRequest&, THttpResponse& response) { response.ContentText = "served"; };
  }
};

TEST_F(LimitsTest, ConnectionBeyondLimitIsRefusedAtOnce) {
  fConfig.MaxConnections = 1;
  StartServer();
  TRawClient holder(Port());  // holds the only slot while it sends nothing
  // Also waits for fConnects, so the holder has been fully accepted before the second client
  // arrives.
  ASSERT_TRUE(WaitFor([&] { return fServer.ConnectionCount() == 1 && fConnects.load() == 1; }));

  TRawClient refused(Port());
  TRawAnswer answer = ParseAnswer(refused.ReadAll());
  EXPECT_EQ(answer.Status, 503);
  EXPECT_EQ(answer.Header("server"), "Quillmoor test");
  EXPECT_EQ(fConnects.load(), 1) << "a refused connection is not counted";

  holder.Close();
  ASSERT_TRUE(WaitFor([&] { return fServer.ConnectionCount() == 0; }));
  EXPECT_EQ(Exchange(Port(), "GET / HTTP/1.1\r\nHost: x\r\n\r\n").Body, "served");
}

TEST_F(LimitsTest, TricklingClientIsDroppedAtHeaderDeadline) {
  fConfig.HeaderTimeoutMs = 300;
  // Each line arrives 50 ms after the last, well inside the stall limit, so only the 300 ms
  // deadline for the whole header can end the exchange.
  fConfig.StallTimeoutMs = 5000;  // each byte comes well within the stall limit
  StartServer();
  TRawClient client(Port());
  ASSERT_TRUE(client.Send("GET / HTTP/1.1\r\n"));
  // Up to 10 s of one header line every 50 ms: far beyond the deadline.
  bool dropped = false;
  for (int i = 0; i < 200 && !dropped; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    dropped = !client.Send("X-" + std::to_string(i) + ": a\r\n");
  }
  std::string rest = client.ReadAll();
  // Passes whether the server closed the socket, making a send fail, or answered 408.
  EXPECT_TRUE(dropped || rest.rfind("HTTP/1.1 408", 0) == 0) << rest;
  EXPECT_TRUE(WaitFor([&] { return fServer.ConnectionCount() == 0; }));
}

TEST_F(LimitsTest, StalledReadIsDropped) {
  fConfig.StallTimeoutMs = 200;
  StartServer();
  TRawClient client(Port(), 10000);
  // Promises 100 bytes but sends 9 ("only part"), so the read stalls after 200 ms.
  ASSERT_TRUE(client.Send("POST / HTTP/1.1\r\nContent-Type: text/plain\r\nContent-Length: 100\r\n\r\nonly part"));
  EXPECT_EQ(ParseAnswer(client.ReadAll()).Status, 408);
  EXPECT_TRUE(WaitFor([&] { return fServer.ConnectionCount() == 0; }));
}

size_t OpenDescriptors() {
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

// Covers a refused connection (503 at a cap of 2), a stalled body (408), a plain GET, a POST with
// a body, a 70000-byte header line and a DELETE. It then compares the open descriptors with the
// count taken before the server started.
TEST_F(LimitsTest, EveryWayOutClosesItsDescriptors) {
  const size_t before = OpenDescriptors();
  fConfig.MaxConnections = 2;
  fConfig.StallTimeoutMs = 300;
  StartServer();
  {
    TRawClient holder(Port());
    TRawClient stalled(Port());
    ASSERT_TRUE(stalled.Send("POST / HTTP/1.1\r\nContent-Type: text/plain\r\nContent-Length: 9\r\n\r\nabc"));
    ASSERT_TRUE(WaitFor([&] { return fServer.ConnectionCount() == 2; }));
    EXPECT_EQ(Exchange(Port(), "GET / HTTP/1.1\r\n\r\n").Status, 503);
    EXPECT_EQ(ParseAnswer(stalled.ReadAll()).Status, 408);
  }
  ASSERT_TRUE(WaitFor([&] { return fServer.ConnectionCount() == 0; }));
  const std::string requests[] = {
      "GET / HTTP/1.1\r\n\r\n",
      "POST / HTTP/1.1\r\nContent-Type: text/plain\r\nContent-Length: 3\r\n\r\nabc",
      "GET / HTTP/1.1\r\nX: " + std::string(70000, 'x') + "\r\n\r\n",
      "DELETE / HTTP/1.1\r\n\r\n",
  };
  // Only checks that some answer could be parsed; the status itself varies with the request.
  for (const std::string& request : requests) EXPECT_NE(Exchange(Port(), request).Status, 0);
  fServer.Stop();

  // Again with a connection still open when the server stops.
  fConfig.StallTimeoutMs = 10000;
  ASSERT_TRUE(fServer.Start(fConfig));
  TRawClient open(Port());
  ASSERT_TRUE(WaitFor([&] { return fServer.ConnectionCount() == 1; }));
  fServer.Stop();
  open.Close();
  // The last connection thread may still be letting go of the server's state.
  EXPECT_TRUE(WaitFor([&] { return OpenDescriptors() == before; })) << OpenDescriptors() << " != " << before;
}

// A second server on the same port fails and leaves an error text. After Stop, Port() reports 0,
// and the same config starts the server again.
TEST_F(LimitsTest, PortInUseFailsToStart) {
  StartServer();
  THttpServer second;
  THttpServerConfig config = fConfig;
  config.Port = Port();
  EXPECT_FALSE(second.Start(config));
  EXPECT_FALSE(second.Active());
  EXPECT_FALSE(second.LastError().empty());
  // A stopped server starts again.
  fServer.Stop();
  EXPECT_EQ(fServer.Port(), 0);
  ASSERT_TRUE(fServer.Start(fConfig));
  EXPECT_EQ(Exchange(Port(), "GET / HTTP/1.1\r\n\r\n").Body, "served");
}

}  // namespace
}  // namespace qm::test
