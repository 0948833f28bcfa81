#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/http/session.h"

namespace qm {

// The server's live sessions by id. Thread-safe; its lock is a leaf (no
// event runs under it).
class THttpSessionList {
 public:
  explicit THttpSessionList(int64_t timeoutMs) : fTimeoutMs(timeoutMs) {}

  // The live session with this id, marked as used now; null when unknown.
  std::shared_ptr<THttpSession> Find(const std::string& id);
  // A new session with a fresh random id; null once the list is closed.
  std::shared_ptr<THttpSession> Create(const std::string& remoteHost);
  // Removes and returns the sessions idle for at least the time-out at
  // nowTick (milliseconds of the monotonic clock).
  std::vector<std::shared_ptr<THttpSession>> TakeExpired(int64_t nowTick);
  // Refuses further sessions and removes and returns every live one.
  std::vector<std::shared_ptr<THttpSession>> Close();

  int Count() const;
  int64_t TimeoutMs() const { return fTimeoutMs; }

 private:
  const int64_t fTimeoutMs;
  mutable std::mutex fLock;
  bool fClosed = false;
  std::map<std::string, std::shared_ptr<THttpSession>> fSessions;
};

// 128 random bits from the system's secure generator as 32 lower-case hex digits.
std::string NewSessionId();

// Milliseconds of the monotonic clock.
int64_t MonotonicMs();

}  // namespace qm
