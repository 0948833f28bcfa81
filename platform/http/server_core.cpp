#include "platform/http/server_core.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sodium.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/http/connection.h"
#include "platform/http/http_date.h"
#include "platform/http/status_text.h"

namespace qm {

namespace {

// Connection threads that wait for the next connection, at most, and for how
// long before they end.
constexpr int kMaxIdleThreads = 64;
constexpr int64_t kIdleThreadMs = 10000;

// Two per processor: a command that is waiting for the disk or has been
// preempted does not leave a processor idle, while a burst is still worked off
// a few at a time (on two cores, four slots kept a listing burst's p99 in
// line with an event-loop server's at nearly its rate; one per core cost a
// fifth of the rate, no limit doubled the p99).
int RunSlotsFor(int configured) {
  if (configured != 0) return configured;
  return 2 * std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

}  // namespace

THttpServerCore::THttpServerCore(const THttpServerConfig& config, const THttpServerEvents& events)
    : fConfig(config),
      fEvents(events),
      fSessions(config.SessionTimeoutMs),
      fRunGate(RunSlotsFor(config.RunSlots), config.RunLongMs) {}

THttpServerCore::~THttpServerCore() {
  if (fListenFd >= 0) ::close(fListenFd);
  if (fStopFd >= 0) ::close(fStopFd);
}

bool THttpServerCore::Start(std::string& error) {
  if (sodium_init() < 0) {
    error = "The random generator cannot be initialised.";
    return false;
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(fConfig.Port);
  address.sin_addr.s_addr = htonl(INADDR_ANY);
  if (!fConfig.BindAddress.empty() && ::inet_pton(AF_INET, fConfig.BindAddress.c_str(), &address.sin_addr) != 1) {
    error = "Not an IPv4 address: " + fConfig.BindAddress;
    return false;
  }
  fStopFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  fListenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fStopFd < 0 || fListenFd < 0) {
    error = std::string("Cannot create a socket: ") + std::strerror(errno);
    return false;
  }
  int on = 1;
  ::setsockopt(fListenFd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  if (::bind(fListenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(fListenFd, SOMAXCONN) != 0) {
    error = std::string("Cannot listen on the port: ") + std::strerror(errno);
    return false;
  }
  socklen_t length = sizeof address;
  ::getsockname(fListenFd, reinterpret_cast<sockaddr*>(&address), &length);
  fPort = ntohs(address.sin_port);
  try {
    fListener = std::thread(&THttpServerCore::ListenLoop, this);
    if (fConfig.SessionTimeoutMs > 0) fExpiry = std::thread(&THttpServerCore::ExpiryLoop, this);
  } catch (const std::system_error& e) {
    error = std::string("Cannot start the server threads: ") + e.what();
    Stop();
    return false;
  }
  return true;
}

void THttpServerCore::Stop() {
  if (fStopping.exchange(true)) return;
  // The event counter stays non-zero, so every poll that includes it returns
  // at once from now on: the listener, and every read, write and wait of the
  // connections.
  uint64_t one = 1;
  if (fStopFd >= 0) (void)!::write(fStopFd, &one, sizeof one);
  {
    std::lock_guard<std::mutex> guard(fExpiryLock);
  }
  fExpiryWake.notify_all();
  {
    std::lock_guard<std::mutex> guard(fIdleLock);
  }
  fIdleWake.notify_all();
  if (fListener.joinable()) fListener.join();
  if (fExpiry.joinable()) fExpiry.join();
  if (fListenFd >= 0) {
    ::close(fListenFd);
    fListenFd = -1;
  }

  for (auto& session : fSessions.Close()) EndSession(*session);

  std::unique_lock<std::mutex> lock(fConnectionLock);
  for (int fd : fConnections) ::shutdown(fd, SHUT_RDWR);
  bool done = fConnectionsDone.wait_for(lock, std::chrono::milliseconds(fConfig.StopWaitMs),
                                        [this] { return fConnections.empty(); });
  size_t left = fConnections.size();
  lock.unlock();
  if (!done) Report("Connection threads still running after the server stopped: " + std::to_string(left));
}

int THttpServerCore::ConnectionCount() const {
  std::lock_guard<std::mutex> guard(fConnectionLock);
  return static_cast<int>(fConnections.size());
}

void THttpServerCore::Report(const std::string& what) noexcept {
  try {
    if (fEvents.OnException) fEvents.OnException(what);
  } catch (...) {
    // The diagnostic sink itself failed; nobody is left to tell.
  }
}

void THttpServerCore::EndSession(THttpSession& session) noexcept {
  try {
    if (fEvents.OnSessionEnd) fEvents.OnSessionEnd(session);
  } catch (const std::exception& e) {
    Report(std::string("Session end event failed: ") + e.what());
  } catch (...) {
    Report("Session end event failed.");
  }
}

bool THttpServerCore::AddConnection(int fd) {
  std::lock_guard<std::mutex> guard(fConnectionLock);
  if (fConfig.MaxConnections > 0 && static_cast<int>(fConnections.size()) >= fConfig.MaxConnections) return false;
  fConnections.insert(fd);
  return true;
}

void THttpServerCore::RemoveConnection(int fd) {
  std::lock_guard<std::mutex> guard(fConnectionLock);
  // Closed under the lock, so Stop never shuts down a number that has been
  // reused for another file.
  ::close(fd);
  fConnections.erase(fd);
  if (fConnections.empty()) fConnectionsDone.notify_all();
}

void THttpServerCore::ListenLoop() noexcept {
  while (!fStopping.load()) {
    // Nothing may leave this thread: an exception here (out of memory) would
    // end the process. The connection in hand is then given up.
    try {
      if (!AcceptNext()) return;
    } catch (...) {
      Report("Accepting a connection failed.");
    }
  }
}

bool THttpServerCore::AcceptNext() {
  pollfd waits[2] = {{fListenFd, POLLIN, 0}, {fStopFd, POLLIN, 0}};
  if (::poll(waits, 2, -1) < 0) {
    if (errno == EINTR) return true;
    Report(std::string("Waiting for connections failed: ") + std::strerror(errno));
    return false;
  }
  if (waits[1].revents != 0) return false;
  sockaddr_in peer{};
  socklen_t length = sizeof peer;
  int fd = ::accept4(fListenFd, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC | SOCK_NONBLOCK);
  if (fd < 0) {
    if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
      // Out of descriptors: wait a little instead of spinning on the
      // pending connection.
      Report(std::string("Cannot accept a connection: ") + std::strerror(errno));
      pollfd stop = {fStopFd, POLLIN, 0};
      ::poll(&stop, 1, 100);
    }
    return true;
  }
  char text[INET_ADDRSTRLEN] = "";
  ::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
  bool added = false;
  try {
    added = AddConnection(fd);
  } catch (...) {
    ::close(fd);
    throw;
  }
  if (!added) {
    Refuse(fd);
    return true;
  }
  try {
    StartConnection(fd, text);
  } catch (const std::exception& e) {
    RemoveConnection(fd);
    Report(std::string("Cannot start a connection thread: ") + e.what());
  }
  return true;
}

void THttpServerCore::Refuse(int fd) noexcept {
  // Answered on the listening thread without waiting: the socket is
  // non-blocking and the answer fits any send buffer.
  std::string answer = "HTTP/1.1 503 Service Unavailable\r\nConnection: close\r\nDate: " + FormatHttpDate(::time(nullptr)) +
                       "\r\n";
  if (!fConfig.ServerName.empty()) answer += "Server: " + HeaderSafe(fConfig.ServerName) + "\r\n";
  std::string body = StatusPage(503);
  answer += "Content-Type: text/html; charset=UTF-8\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  (void)!::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  ::shutdown(fd, SHUT_WR);
  // What has arrived is read away, so that closing does not reset the
  // connection before the client has read the answer; but only so much, so
  // that a client that keeps sending cannot hold the listening thread.
  char drop[4096];
  for (int i = 0; i < 16 && ::recv(fd, drop, sizeof drop, MSG_DONTWAIT) > 0; ++i) {
  }
  ::close(fd);
}

void THttpServerCore::StartConnection(int fd, std::string peer) {
  {
    std::lock_guard<std::mutex> guard(fIdleLock);
    if (fIdleThreads > static_cast<int>(fHandedOver.size())) {
      fHandedOver.emplace_back(fd, std::move(peer));
      fIdleWake.notify_one();
      return;
    }
  }
  std::thread(&THttpServerCore::ConnectionThread, shared_from_this(), fd, std::move(peer)).detach();
}

void THttpServerCore::ConnectionThread(int fd, std::string peer) noexcept {
  // sendfile(2) has no MSG_NOSIGNAL: a client that left must fail the call,
  // not raise SIGPIPE for the whole process. A SIGPIPE blocked here stays
  // pending on this thread only and goes with it.
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
  for (;;) {
    RunConnection(fd, peer);
    std::unique_lock<std::mutex> lock(fIdleLock);
    if (fIdleThreads >= kMaxIdleThreads) return;
    ++fIdleThreads;
    // Handed-over connections are taken even when stopping: each is closed
    // at once by its connection.
    fIdleWake.wait_for(lock, std::chrono::milliseconds(kIdleThreadMs),
                       [this] { return !fHandedOver.empty() || fStopping.load(); });
    --fIdleThreads;
    if (fHandedOver.empty()) return;
    fd = fHandedOver.front().first;
    peer = std::move(fHandedOver.front().second);
    fHandedOver.pop_front();
  }
}

void THttpServerCore::RunConnection(int fd, const std::string& peer) noexcept {
  try {
    if (fEvents.OnConnect) fEvents.OnConnect(peer);
    THttpConnection connection(*this, fd, peer);
    connection.Run();
  } catch (const std::exception& e) {
    Report("Connection from " + peer + " failed: " + e.what());
  } catch (...) {
    Report("Connection from " + peer + " failed.");
  }
  RemoveConnection(fd);
}

void THttpServerCore::ExpiryLoop() noexcept {
  const int64_t interval = std::clamp<int64_t>(fConfig.SessionTimeoutMs / 4, 10, 1000);
  std::unique_lock<std::mutex> lock(fExpiryLock);
  while (!fStopping.load()) {
    fExpiryWake.wait_for(lock, std::chrono::milliseconds(interval));
    if (fStopping.load()) break;
    lock.unlock();
    try {
      for (auto& session : fSessions.TakeExpired(MonotonicMs())) EndSession(*session);
    } catch (...) {
      // Out of memory: the next round tries again.
      Report("Ending expired sessions failed.");
    }
    lock.lock();
  }
}

}  // namespace qm
