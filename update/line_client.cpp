/*
 * Wraps one non-blocking IPv4 socket, waiting through poll against deadlines taken from the steady
 * clock, so a stalled peer ends a wait instead of blocking forever. ReadLine and ReadBytes share
 * fbuffer: ReceiveMore appends to it, and each reader takes bytes from the front, so bytes that
 * arrive after a line are kept for the next read. fatEnd records that the peer closed or the
 * socket failed. Connect must succeed before any write or read, and Disconnect resets all of this
 * state for the next connection.
 */
#include "update/line_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace qm {
namespace {

using TClockPoint = std::chrono::steady_clock::time_point;

// Clamped to 0..2^30 so the value fits poll's int time-out; a deadline already passed gives 0, so
// poll only checks and returns at once.
int MsLeft(TClockPoint deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    return left <= 0 ? 0 : static_cast<int>(std::min<int64_t>(left, 1 << 30));
}

// Waits until fd is ready for events or the deadline passes; false on time-out or error.
bool WaitFor(int fd, short events, TClockPoint deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        const int r = ::poll(&p, 1, MsLeft(deadline));
        if (r > 0) return true;
        if (r == 0) return false;
        // After EINTR the loop polls again with the time left to the same deadline, so signals
        // never stretch the wait.
        if (errno != EINTR) return false;
    }
}

// A negative time-out counts as 0, so the deadline is now.
TClockPoint DeadlineIn(int ms) { return std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(ms, 0)); }

// Connects a non-blocking socket to one address before the deadline; -1 when it does not.
int ConnectOne(const addrinfo& address, TClockPoint deadline) {
    // Non-blocking, so connect returns EINPROGRESS instead of blocking past the deadline.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (::connect(fd, address.ai_addr, address.ai_addrlen) == 0) return fd;
    if (errno == EINPROGRESS && WaitFor(fd, POLLOUT, deadline)) {
        int error = 0;
        socklen_t length = sizeof(error);
        // Writability only means the attempt finished; SO_ERROR tells whether it succeeded.
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0) return fd;
    }
    ::close(fd);
    return -1;
}

}  // namespace

TLineClient::~TLineClient() { Disconnect(); }

void TLineClient::SetTimeouts(int connectTimeoutMs, int readTimeoutMs) {
    fconnectTimeoutMs = connectTimeoutMs;
    freadTimeoutMs = readTimeoutMs;
}

bool TLineClient::Connect(const std::string& host, int port) {
    Disconnect();
    if (host.empty() || port <= 0 || port > 65535) return false;
    // One deadline covers every address tried, so a slow first address can use up the time of the
    // rest.
    const TClockPoint deadline = DeadlineIn(fconnectTimeoutMs);
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0) return false;
    // Stops at the first address that connects, or once the deadline has passed.
    for (const addrinfo* a = found; a != nullptr && fsocket < 0 && MsLeft(deadline) > 0; a = a->ai_next) {
        fsocket = ConnectOne(*a, deadline);
    }
    ::freeaddrinfo(found);
    return fsocket >= 0;
}

void TLineClient::Disconnect() {
    if (fsocket >= 0) ::close(fsocket);
    fsocket = -1;
    // Clearing fatEnd lets a new connection read again after the old one reached its end.
    fatEnd = false;
    fbuffer.clear();
}

bool TLineClient::WriteLine(std::string_view text) {
    if (fsocket < 0) return false;
    std::string line(text);
    line += "\r\n";
    size_t sent = 0;
    while (sent < line.size()) {
        // MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of a SIGPIPE signal.
        const ssize_t n = ::send(fsocket, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // Each stall gets a fresh read time-out, so a whole line may take longer than one
            // time-out.
            if (!WaitFor(fsocket, POLLOUT, DeadlineIn(freadTimeoutMs))) return false;
        } else {
            return false;
        }
    }
    return true;
}

bool TLineClient::ReceiveMore() {
    if (fsocket < 0 || fatEnd) return false;
    const TClockPoint deadline = DeadlineIn(freadTimeoutMs);
    char chunk[64 * 1024];
    for (;;) {
        const ssize_t n = ::recv(fsocket, chunk, sizeof(chunk), 0);
        if (n > 0) {
            fbuffer.append(chunk, static_cast<size_t>(n));
            // Returns after the first chunk; callers loop for more.
            return true;
        }
        if (n == 0) {
            fatEnd = true;
            return false;
        }
        if (errno == EINTR) continue;
        // Any other error is treated like the end of the stream, so later reads stop at once.
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            fatEnd = true;
            return false;
        }
        // The deadline is fixed on entry, so repeated EAGAIN only waits for what is left.
        if (!WaitFor(fsocket, POLLIN, deadline)) return false;
    }
}

std::string TLineClient::ReadLine() {
    if (fsocket < 0) return {};
    // One deadline for the whole line: a peer that trickles bytes without a line end still
    // ends the wait after the read time-out.
    const TClockPoint deadline = DeadlineIn(freadTimeoutMs);
    // The search resumes where the last one ended: after 100 bytes without LF, the next find
    // starts at offset 100.
    size_t searched = 0;
    for (;;) {
        const size_t end = fbuffer.find('\n', searched);
        // An LF at offset 8192 (8192 bytes of text) still counts; one at 8193 does not.
        if (end != std::string::npos && end <= kMaxLineBytes) {
            std::string line = fbuffer.substr(0, end);
            fbuffer.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return line;
        }
        // Disconnect also empties fbuffer, so every later read is empty.
        if (fbuffer.size() > kMaxLineBytes) {
            Disconnect();
            return {};
        }
        searched = fbuffer.size();
        // WaitFor uses the line's deadline; once it reports data, recv in ReceiveMore returns at
        // once.
        if (MsLeft(deadline) == 0 || !WaitFor(fsocket, POLLIN, deadline) || !ReceiveMore()) {
            // After a time-out the partial line stays buffered for the next call.
            if (!fatEnd) return {};
            std::string rest;
            rest.swap(fbuffer);
            if (!rest.empty() && rest.back() == '\r') rest.pop_back();
            // The next call finds fbuffer empty and fatEnd set, so it returns empty.
            return rest;
        }
    }
}

int64_t TLineClient::ReadBytes(int64_t count, const std::function<bool(const char* data, size_t size)>& sink) {
    int64_t done = 0;
    while (done < count) {
        // Bytes left buffered by ReadLine are handed over first.
        if (fbuffer.empty() && !ReceiveMore()) break;
        // The piece never passes count, so bytes beyond it stay for the next ReadLine.
        const size_t piece = static_cast<size_t>(std::min<int64_t>(count - done, static_cast<int64_t>(fbuffer.size())));
        const bool more = sink(fbuffer.data(), piece);
        // A refused piece is still dropped from the buffer but not counted in done.
        fbuffer.erase(0, piece);
        if (!more) break;
        done += static_cast<int64_t>(piece);
    }
    return done;
}

}  // namespace qm
