/*
 * A blocking TCP client for the HTTP tests that talks to the loopback address, plus a parser that
 * splits a raw HTTP/1.1 answer into its status, lower-cased headers and body. The constructor sets
 * send and receive time-outs on the socket, so every blocking call ends after at most timeoutMs.
 * If the socket or the connect fails, fFd stays -1, which Ok() reports. Exchange joins the pieces
 * for one request: connect, send, read until EOF, then parse.
 */
#include "raw_client.h"

#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace qm::test {

TRawClient::TRawClient(uint16_t port, int timeoutMs) : fTimeoutMs(timeoutMs) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Milliseconds are split into seconds and microseconds: 5000 gives {5, 0} and 1500 gives {1,
  // 500000}.
  timeval tv{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  // On failure the descriptor is closed here and fFd keeps -1, so no socket is held and Ok() is
  // false.
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return;
  }
  fFd = fd;
}

TRawClient::~TRawClient() { Close(); }

void TRawClient::Close() {
  if (fFd >= 0) ::close(fFd);
  // Resetting to -1 makes a second Close, or the destructor after Close, do nothing.
  fFd = -1;
}

bool TRawClient::Send(const std::string& data) {
  size_t done = 0;
  while (done < data.size()) {
    // send may take fewer bytes than offered, hence the loop. MSG_NOSIGNAL turns a write to a
    // closed peer into an error return rather than SIGPIPE.
    ssize_t n = ::send(fFd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

std::string TRawClient::ReadSome(size_t max) {
  std::string out(max, '\0');
  ssize_t n = ::recv(fFd, out.data(), max, 0);
  // EOF, an error and a time-out all give an empty string.
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return out;
}

std::string TRawClient::ReadAll() {
  std::string out;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::recv(fFd, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    // EOF, an error or the receive time-out ends the read, and whatever arrived is returned.
    if (n <= 0) break;
    out.append(buffer, static_cast<size_t>(n));
  }
  return out;
}

bool TRawClient::ClosedWithin(int waitMs) {
  // Whatever the server still sends is read and dropped; only the clock ends
  // the wait, however much data arrives before the close.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  pollfd wait = {fFd, POLLIN, 0};
  char buffer[65536];
  while (std::chrono::steady_clock::now() < deadline) {
    // Polling in 50 ms steps lets the deadline be checked often, and MSG_DONTWAIT keeps recv from
    // blocking.
    if (::poll(&wait, 1, 50) > 0) {
      ssize_t n = ::recv(fFd, buffer, sizeof buffer, MSG_DONTWAIT);
      // EOF (0) or any error other than EAGAIN/EINTR, such as a reset, counts as closed.
      if (n <= 0 && !(n < 0 && (errno == EAGAIN || errno == EINTR))) return true;
    }
  }
  return false;
}

std::string TRawAnswer::Header(const std::string& lowerName) const {
  auto it = Headers.find(lowerName);
  return it == Headers.end() ? std::string() : it->second;
}

TRawAnswer ParseAnswer(const std::string& raw) {
  TRawAnswer answer;
  size_t end = raw.find("\r\n\r\n");
  // Input without the status prefix or the blank line gives the default answer with Status 0.
  if (raw.compare(0, 9, "HTTP/1.1 ") != 0 || end == std::string::npos) return answer;
  // atoi reads the digits after the prefix: "HTTP/1.1 431 ..." gives 431.
  answer.Status = std::atoi(raw.c_str() + 9);
  answer.Body = raw.substr(end + 4);
  size_t line = raw.find("\r\n") + 2;
  while (line < end) {
    size_t next = raw.find("\r\n", line);
    std::string text = raw.substr(line, next - line);
    size_t colon = text.find(':');
    std::string name = text.substr(0, colon);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    size_t value = text.find_first_not_of(' ', colon + 1);
    // The multimap keeps repeated headers, so HeaderCount can see each set-cookie line.
    answer.Headers.emplace(name, value == std::string::npos ? "" : text.substr(value));
    line = next + 2;
  }
  return answer;
}

TRawAnswer Exchange(uint16_t port, const std::string& request) {
  TRawClient client(port);
  // A failed connect returns Status 0, which fails any status check.
  if (!client.Ok()) return {};
  // A refused request may be answered before it is all sent: read anyway.
  client.Send(request);
  return ParseAnswer(client.ReadAll());
}

}  // namespace qm::test
