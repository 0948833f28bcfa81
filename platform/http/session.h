#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "util/date_time.h"

namespace qm {

// A session's stored values: name=value lines in the order added. Names are
// matched exactly. Not locked by itself: THttpSession::Lock guards it.
class TSessionContent {
 public:
  // Appends the line "name=value" (also when the value is empty).
  void Add(const std::string& name, const std::string& value);
  // Index of the first line of this name, -1 when there is none.
  int IndexOfName(const std::string& name) const;
  // The value of the first line of this name; empty when there is none.
  std::string Values(const std::string& name) const;
  // Replaces the first line of this name, adds one when absent; an empty value
  // removes the line instead.
  void SetValues(const std::string& name, const std::string& value);
  // Removes every line of this name.
  void Remove(const std::string& name);
  void Clear() { fLines.clear(); }

  size_t Count() const { return fLines.size(); }
  const std::string& operator[](size_t i) const { return fLines[i]; }

 private:
  std::vector<std::string> fLines;
};

// One browser session, kept by the server between requests and named by the
// "IDHTTPSESSIONID" cookie. Shared: a running request keeps its session alive
// even after it has expired or the server has stopped.
class THttpSession {
 public:
  THttpSession(std::string sessionId, std::string remoteHost);
  THttpSession(const THttpSession&) = delete;
  THttpSession& operator=(const THttpSession&) = delete;

  // Two requests of one session may run at once: hold Lock while reading or
  // changing Content. The lock is taken before any subsystem's own lock, never
  // inside one.
  void Lock() { fLock.lock(); }
  void Unlock() { fLock.unlock(); }
  // The same, for std::lock_guard and std::unique_lock.
  void lock() { Lock(); }
  void unlock() { Unlock(); }

  // Guarded by Lock.
  TSessionContent Content;

  // Immutable after creation: 32 hex digits of 128 random bits.
  const std::string& SessionID() const { return fSessionID; }
  // The peer address of the request that started the session.
  const std::string& RemoteHost() const { return fRemoteHost; }

  // Local date-time of the last request in this session.
  TDateTime LastAccess() const { return fLastAccess.load(); }
  // Milliseconds of the monotonic clock at the last request; the expiry thread
  // compares it with the time-out.
  int64_t LastAccessTick() const { return fLastAccessTick.load(); }
  // Marks a request in this session now. Thread-safe.
  void Touch();

 private:
  const std::string fSessionID;
  const std::string fRemoteHost;
  std::mutex fLock;
  std::atomic<TDateTime> fLastAccess{0};
  std::atomic<int64_t> fLastAccessTick{0};
};

}  // namespace qm
