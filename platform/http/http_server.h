#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/http/request.h"
#include "platform/http/response.h"
#include "platform/http/session.h"

namespace qm {

struct THttpServerConfig {
  // 0 picks a free port; Port() tells which.
  uint16_t Port = 80;
  // An IPv4 address to listen on; empty listens on every IPv4 address.
  std::string BindAddress;
  // Simultaneous connections; one beyond gets a short 503 and is closed at once.
  // 0 means no limit.
  int MaxConnections = 0;
  // Sent as the "Server" header; empty sends none.
  std::string ServerName;
  // A session that sees no request for this long ends; 0 or less: never.
  int64_t SessionTimeoutMs = 120000;

  // Request limits: more header lines or bytes answer 431, a larger URL-encoded
  // body 413.
  int MaxHeaderLines = 2048;
  int64_t MaxHeaderBytes = 64 * 1024;
  int64_t MaxFormBodyBytes = 1024 * 1024;
  // The whole request header must arrive within HeaderTimeoutMs of the
  // connection's start, and no read or write may wait longer than
  // StallTimeoutMs, so that trickling clients cannot hold connection threads.
  int64_t HeaderTimeoutMs = 20000;
  int64_t StallTimeoutMs = 30000;
  // Bytes pulled from a ContentStream per Read.
  int64_t StreamChunkBytes = 256 * 1024;
  // Command events that run at once; further requests wait their turn in
  // arrival order until one has begun its answer or run for RunLongMs (see
  // TRunGate). 0 takes twice the number of processors, less than 0 sets no
  // limit.
  int RunSlots = 0;
  int64_t RunLongMs = 200;
  // How long Stop waits for connection threads to finish.
  int64_t StopWaitMs = 10000;
};

// What the server reports, each on the thread named. Set before Start; the
// functions must not throw (a throw from OnCommand is answered with 500 and
// reported to OnException).
struct THttpServerEvents {
  // Every GET, POST and HEAD request, on its connection's thread, after the
  // session is settled. Other methods are answered 501 without it.
  std::function<void(THttpRequest&, THttpResponse&)> OnCommand;
  // A new connection within the limit, on its own thread, with the peer address.
  std::function<void(const std::string& peer)> OnConnect;
  // A session started for a request without a valid one, on that request's
  // thread, before OnCommand.
  std::function<void(THttpSession&)> OnSessionStart;
  // A session ended: on the expiry thread after its time-out, or on the
  // thread calling Stop for every session left.
  std::function<void(THttpSession&)> OnSessionEnd;
  // The client named a session that does not exist (expired, or from an
  // earlier run); a new one is started next. Connection's thread.
  std::function<void(const std::string& peer, const std::string& sessionId)> OnInvalidSession;
  // Diagnostics: exceptions caught at the top of a connection's thread and
  // other failures nobody else hears of. Any thread.
  std::function<void(const std::string& what)> OnException;
};

class THttpServerCore;

// A plain HTTP/1.x server: a listening thread, one thread per connection (a
// paced download sleeps on it), keep-alive off, cookie sessions with a
// time-out. Start and Stop are called from one controlling thread.
class THttpServer {
 public:
  THttpServer();
  // Stops the server when active.
  ~THttpServer();
  THttpServer(const THttpServer&) = delete;
  THttpServer& operator=(const THttpServer&) = delete;

  // Used by the next Start; copied, so changing them while active has no effect.
  THttpServerEvents Events;

  // Binds and starts listening. False, with LastError set, when the server is
  // already active or the address cannot be bound.
  bool Start(const THttpServerConfig& config);
  // Closes the listener, ends every session (OnSessionEnd on this thread),
  // closes the open connections and waits for their threads (at most
  // StopWaitMs). Does nothing when inactive.
  void Stop();

  bool Active() const;
  // The bound port while active; 0 otherwise.
  uint16_t Port() const;
  // Open connections now.
  int ConnectionCount() const;
  // Live sessions now.
  int SessionCount() const;
  std::string LastError() const;

 private:
  mutable std::mutex fLock;
  std::shared_ptr<THttpServerCore> fCore;
  std::string fLastError;
};

}  // namespace qm
