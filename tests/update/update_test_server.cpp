#include "tests/update/update_test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace qm {
namespace {

// Length of one poll step, which is also how often every loop rechecks fstop.
constexpr int kStepMs = 50;
// How long Serve waits for the three request lines before treating the connection as a bare
// connect.
constexpr int kRequestWaitMs = 3000;
// How long Serve waits for the client to close before giving up without counting the connection as
// closed.
constexpr int kCloseWaitMs = 10000;

using TSteady = std::chrono::steady_clock;

void SendAll(int fd, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL stops a send to a peer that has already closed from raising SIGPIPE and
        // ending the test process. On an error or zero result, the rest of the reply is dropped.
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<size_t>(n);
    }
}

}  // namespace

TUpdateTestServer::TUpdateTestServer() {
    flisten = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    // On any failure the port stays 0 and no thread starts; the fixture asserts that Port() is
    // nonzero.
    if (flisten < 0 || ::bind(flisten, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(flisten, 8) != 0 || ::getsockname(flisten, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        return;
    }
    fport = ntohs(address.sin_port);
    // The thread captures this; the destructor joins it before any member goes away.
    fthread = std::thread([this] { Run(); });
}

TUpdateTestServer::~TUpdateTestServer() {
    {
        std::lock_guard<std::mutex> guard(flock);
        // Set under the lock because Run and Serve read it from the server thread.
        fstop = true;
    }
    // Joins before closing the listening socket, so Run never polls a closed descriptor.
    if (fthread.joinable()) fthread.join();
    if (flisten >= 0) ::close(flisten);
}

void TUpdateTestServer::SetBuildLine(const std::string& line) {
    std::lock_guard<std::mutex> guard(flock);
    fbuildLine = line;
}
void TUpdateTestServer::SetFile(const std::string& name, const std::string& content) {
    std::lock_guard<std::mutex> guard(flock);
    ffiles[name] = content;
}
void TUpdateTestServer::SetDate(const std::string& name, int64_t day) {
    std::lock_guard<std::mutex> guard(flock);
    fdates[name] = day;
}
void TUpdateTestServer::SetList(const std::vector<std::string>& lines) {
    std::lock_guard<std::mutex> guard(flock);
    flist = lines;
}
void TUpdateTestServer::SetStatus(const std::string& status) {
    std::lock_guard<std::mutex> guard(flock);
    fstatus = status;
}
void TUpdateTestServer::SetSizeLine(const std::string& name, const std::string& line) {
    std::lock_guard<std::mutex> guard(flock);
    fsizeLines[name] = line;
}
void TUpdateTestServer::SetShortFile(const std::string& name, int64_t bytes, bool stall) {
    std::lock_guard<std::mutex> guard(flock);
    fshort[name] = {bytes, stall};
}
void TUpdateTestServer::SetSilent(bool silent) {
    std::lock_guard<std::mutex> guard(flock);
    fsilent = silent;
}
void TUpdateTestServer::SetRawReply(const std::string& bytes) {
    std::lock_guard<std::mutex> guard(flock);
    fraw = bytes;
    fhasRaw = true;
}

std::vector<std::string> TUpdateTestServer::Requests() const {
    std::lock_guard<std::mutex> guard(flock);
    return frequests;
}

int TUpdateTestServer::Connections() const {
    std::lock_guard<std::mutex> guard(flock);
    return fconnections;
}

bool TUpdateTestServer::WaitAllClosed() {
    std::unique_lock<std::mutex> guard(flock);
    // The predicate is rechecked on each notify from Serve. The wait returns false if, after five
    // seconds, some counted connection has not reached end of stream.
    return fchanged.wait_for(guard, std::chrono::seconds(5), [this] { return fclosed == fconnections; });
}

void TUpdateTestServer::Run() {
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(flock);
            if (fstop) return;
        }
        pollfd p{flisten, POLLIN, 0};
        // A timeout or error just loops, so fstop is rechecked every step.
        if (::poll(&p, 1, kStepMs) <= 0) continue;
        const int fd = ::accept4(flisten, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        {
            std::lock_guard<std::mutex> guard(flock);
            ++fconnections;
        }
        // Connections are served one after another; a second client waits in the listen backlog
        // until this one is done.
        Serve(fd);
        ::close(fd);
    }
}

void TUpdateTestServer::Serve(int fd) {
    // Reads whatever arrives; false at the end of the stream or when the time is up or the
    // server stops. Checks the stop flag every step, so no wait outlives the fixture.
    std::string received;
    bool ended = false;
    auto receive = [&](int waitMs) {
        const auto deadline = TSteady::now() + std::chrono::milliseconds(waitMs);
        while (TSteady::now() < deadline) {
            {
                std::lock_guard<std::mutex> guard(flock);
                if (fstop) return false;
            }
            pollfd p{fd, POLLIN, 0};
            // A quiet step uses up time toward the deadline but returns nothing yet.
            if (::poll(&p, 1, kStepMs) <= 0) continue;
            char chunk[4096];
            const ssize_t n = ::recv(fd, chunk, sizeof(chunk), 0);
            // recv returns 0 when the peer closed and a negative value on error; both mark the
            // stream as ended.
            if (n <= 0) {
                ended = true;
                return false;
            }
            received.append(chunk, static_cast<size_t>(n));
            // Returns after one chunk, so the caller can look for a line end before reading more.
            return true;
        }
        return false;
    };
    auto waitForClose = [&] {
        const auto deadline = TSteady::now() + std::chrono::milliseconds(kCloseWaitMs);
        while (!ended && TSteady::now() < deadline) receive(kStepMs);
        std::lock_guard<std::mutex> guard(flock);
        // Only a peer that reached end of stream counts as closed; a timeout or stop leaves
        // fclosed behind fconnections, which WaitAllClosed reports as false.
        if (ended) ++fclosed;
        fchanged.notify_all();
    };

    std::vector<std::string> lines;
    const auto requestDeadline = TSteady::now() + std::chrono::milliseconds(kRequestWaitMs);
    // A request is three lines: header, command and argument. For example, "GETFILE" and "name"
    // become lines[1] and lines[2] after the header line.
    while (lines.size() < 3 && TSteady::now() < requestDeadline) {
        const size_t end = received.find('\n');
        if (end != std::string::npos) {
            std::string line = received.substr(0, end);
            received.erase(0, end + 1);
            // Dropping a trailing CR accepts both CRLF and bare LF line ends.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line);
            continue;
        }
        // Stops early only when the peer has closed; a quiet step loops on until the deadline.
        if (!receive(kStepMs) && ended) break;
    }
    if (lines.size() < 3) {  // a connection test, or a request that never came
        waitForClose();
        return;
    }

    bool silent = false;
    {
        std::lock_guard<std::mutex> guard(flock);
        // Stored as "COMMAND argument", the form that the fixture's Commands() splits at the first
        // space.
        frequests.push_back(lines[1] + " " + lines[2]);
        // Read under the same lock as the request record, so a concurrent SetSilent takes effect
        // atomically with this request.
        silent = fsilent;
    }
    if (!silent) {
        bool stallAfter = false;
        const std::string reply = Reply(lines[0], lines[1], lines[2], stallAfter);
        SendAll(fd, reply);
        // Shutting down the write side tells the client the reply is complete. With stallAfter the
        // socket stays open and silent, so the client has to time out.
        if (!stallAfter) ::shutdown(fd, SHUT_WR);
    }
    waitForClose();
}

std::string TUpdateTestServer::Reply(const std::string& header, const std::string& command, const std::string& argument,
                                     bool& stallAfter) {
    std::lock_guard<std::mutex> guard(flock);
    // Order of precedence: raw reply, then forced status, then the header check, then the command.
    if (fhasRaw) return fraw;
    if (!fstatus.empty()) return fstatus + "\r\n";
    // A wrong header answers HDR before the command is even looked at.
    if (header != "QuillmoorUpdate") return "HDR\r\n";
    if (command == "GETBUILD") return "YES\r\n" + fbuildLine + "\r\n";
    if (command == "GETLIST") {
        std::string reply = "YES\r\n";
        for (const std::string& line : flist) reply += line + "\r\n";
        return reply;
    }
    if (command == "GETDATE") {
        const auto date = fdates.find(argument);
        // A name never passed to SetDate answers FNF; otherwise the day number follows YES on its
        // own line.
        return date == fdates.end() ? "FNF\r\n" : "YES\r\n" + std::to_string(date->second) + "\r\n";
    }
    // Any command other than the four known ones answers UCM.
    if (command != "GETFILE") return "UCM\r\n";
    const auto file = ffiles.find(argument);
    if (file == ffiles.end()) return "FNF\r\n";
    const auto sizeLine = fsizeLines.find(argument);
    std::string reply = "YES\r\n";
    // The size line is the SetSizeLine text when one is set, otherwise the real byte count. For
    // example, content "installer" sends "YES\r\n9\r\n" followed by the 9 bytes.
    reply += sizeLine != fsizeLines.end() ? sizeLine->second : std::to_string(file->second.size());
    reply += "\r\n";
    const auto shortened = fshort.find(argument);
    if (shortened == fshort.end()) return reply + file->second;
    stallAfter = shortened->second.second;
    // The size line still states the full size, but only the first bytes follow. For example, 3
    // bytes of "installer" sends "ins" after a size of 9.
    return reply + file->second.substr(0, static_cast<size_t>(shortened->second.first));
}

}  // namespace qm
