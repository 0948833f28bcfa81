#include <gtest/gtest.h>

#include <atomic>
#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/http/run_gate.h"
#include "raw_client.h"
#include "server_fixture.h"

namespace qm::test {
namespace {

// Waits (at most 5 s) until pred holds.
bool WaitUntil(const std::function<bool()>& pred) {
  for (int i = 0; i < 500 && !pred(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return pred();
}

TEST(RunGate, AdmitsInArrivalOrderWithinItsSlots) {
  TRunGate gate(2, 60000);
  const uint64_t first = gate.Enter();
  const uint64_t second = gate.Enter();
  std::mutex lock;
  std::vector<int> order;
  int mostRunning = 0;
  std::vector<std::thread> waiters;
  for (int i = 0; i < 4; ++i) {
    waiters.emplace_back([&, i] {
      TRunSlot slot(gate);
      std::lock_guard<std::mutex> guard(lock);
      order.push_back(i);
      mostRunning = std::max(mostRunning, gate.Running());
    });
    // Each queues before the next starts.
    ASSERT_TRUE(WaitUntil([&] { return gate.Waiting() == i + 1; }));
  }
  EXPECT_EQ(gate.Running(), 2);
  // One slot comes free while the other stays taken, so the waiters pass one
  // at a time and each has noted itself before the next is let in: the order
  // seen is the order admitted.
  gate.Leave(first);
  for (auto& waiter : waiters) waiter.join();
  EXPECT_EQ(gate.Running(), 1);
  gate.Leave(second);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_LE(mostRunning, 2);
  EXPECT_EQ(gate.Running(), 0);
}

TEST(RunGate, ALongCommandStopsHoldingOthersUp) {
  TRunGate gate(1, 100);
  const uint64_t stuck = gate.Enter();
  std::atomic<uint64_t> next{0};
  std::thread waiter([&] { next = gate.Enter(); });
  ASSERT_TRUE(WaitUntil([&] { return next.load() != 0; }));
  waiter.join();
  // The stuck command's late Leave frees nothing: only the next one counts.
  gate.Leave(stuck);
  EXPECT_EQ(gate.Running(), 1);
  gate.Leave(next);
  EXPECT_EQ(gate.Running(), 0);
}

class RunGateServerTest : public THttpServerTest {};

TEST_F(RunGateServerTest, AnAnswerGoingOutGivesItsTurnToTheNextRequest) {
  fConfig.RunSlots = 1;
  fConfig.RunLongMs = 60000;  // only giving the turn back can let the second one in
  std::atomic<bool> release{false};
  // A body that trickles until released, as a paced download does.
  class THoldingStream : public TStream {
   public:
    explicit THoldingStream(std::atomic<bool>& release) : fRelease(release) {}
    int64_t Read(void* buffer, int64_t count) override {
      for (int i = 0; i < 500 && !fRelease.load(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      static_cast<char*>(buffer)[0] = 'x';
      return count > 0 ? 1 : 0;
    }
    int64_t Seek(int64_t, TSeekOrigin) override { return -1; }
    int64_t Position() const override { return 0; }
    int64_t Size() const override { return -1; }

   private:
    std::atomic<bool>& fRelease;
  };
  fHandler = [&](THttpRequest& request, THttpResponse& response) {
    if (request.Document == "/slow") {
      // Written from inside the command, as file serving does.
      response.ContentStream = std::make_unique<THoldingStream>(release);
      response.ContentLength = 1;
      response.WriteContent();
    } else {
      response.ContentText = "fine";
    }
  };
  StartServer();
  TRawClient slow(Port());
  ASSERT_TRUE(slow.Send("GET /slow HTTP/1.1\r\nHost: x\r\n\r\n"));
  ASSERT_TRUE(WaitUntil([&] { return fServer.ConnectionCount() == 1; }));
  EXPECT_EQ(Exchange(Port(), "GET /quick HTTP/1.1\r\nHost: x\r\n\r\n").Body, "fine");
  EXPECT_FALSE(release.load());
  release = true;
  EXPECT_EQ(ParseAnswer(slow.ReadAll()).Body, "x");
}

}  // namespace
}  // namespace qm::test
