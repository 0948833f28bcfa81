#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include "platform/http/http_server.h"
#include "platform/http/run_gate.h"
#include "platform/http/session_list.h"

namespace qm {

// The running state of one THttpServer activation. Connection threads are
// detached and each holds a reference, so a thread that outlives Stop's bounded
// wait never touches freed state. A connection thread that has finished waits
// a while for the next connection before it ends: every connection still has a
// thread of its own, but a burst of short requests does not pay for creating
// and tearing down a thread (and its stack mapping) each.
class THttpServerCore : public std::enable_shared_from_this<THttpServerCore> {
 public:
  THttpServerCore(const THttpServerConfig& config, const THttpServerEvents& events);
  ~THttpServerCore();
  THttpServerCore(const THttpServerCore&) = delete;
  THttpServerCore& operator=(const THttpServerCore&) = delete;

  // Binds, listens and starts the listening and expiry threads. False with
  // error set when the address cannot be bound.
  bool Start(std::string& error);
  // See THttpServer::Stop. Called once, from the controlling thread.
  void Stop();

  uint16_t Port() const { return fPort; }
  int ConnectionCount() const;
  int SessionCount() const { return fSessions.Count(); }

  // For connections.
  const THttpServerConfig& Config() const { return fConfig; }
  const THttpServerEvents& Events() const { return fEvents; }
  THttpSessionList& Sessions() { return fSessions; }
  TRunGate& RunGate() { return fRunGate; }
  const std::atomic<bool>& StopFlag() const { return fStopping; }
  bool Stopping() const { return fStopping.load(); }
  // Readable once the server is stopping; every wait of a connection polls it.
  int StopFd() const { return fStopFd; }
  // Passes a diagnostic to OnException; never throws.
  void Report(const std::string& what) noexcept;
  // Raises OnSessionEnd for a session that has left the list; never throws.
  void EndSession(THttpSession& session) noexcept;

 private:
  void ListenLoop() noexcept;
  // Waits for and takes one connection; false once the listener should end.
  bool AcceptNext();
  void ExpiryLoop() noexcept;
  // Hands a connection to an idle connection thread, or starts one.
  void StartConnection(int fd, std::string peer);
  // A connection thread: serves its first connection, then the ones handed
  // to it while idle.
  void ConnectionThread(int fd, std::string peer) noexcept;
  void RunConnection(int fd, const std::string& peer) noexcept;
  void Refuse(int fd) noexcept;
  bool AddConnection(int fd);
  void RemoveConnection(int fd);

  const THttpServerConfig fConfig;
  const THttpServerEvents fEvents;
  THttpSessionList fSessions;
  TRunGate fRunGate;
  std::atomic<bool> fStopping{false};
  int fListenFd = -1;
  int fStopFd = -1;
  uint16_t fPort = 0;
  std::thread fListener;
  std::thread fExpiry;

  mutable std::mutex fConnectionLock;
  std::condition_variable fConnectionsDone;
  std::set<int> fConnections;  // open connection sockets, guarded by fConnectionLock

  std::mutex fIdleLock;
  std::condition_variable fIdleWake;
  // Connections handed over and not yet taken; never more than idle threads.
  std::deque<std::pair<int, std::string>> fHandedOver;  // guarded by fIdleLock
  int fIdleThreads = 0;                                 // guarded by fIdleLock

  std::mutex fExpiryLock;
  std::condition_variable fExpiryWake;
};

}  // namespace qm
