// The built quillmoor-server end to end: serving, the log on standard
// output, the data folder lock, a taken port and the signal shutdown.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/loopback.h"
#include "tests/support/temp_folder.h"

extern char** environ;

namespace qm {
namespace {

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// One run of the program with its standard output and error in pipes.
class TProgram {
public:
    explicit TProgram(const std::vector<std::string>& args) {
        int out[2], err[2];
        if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        std::vector<std::string> all = {QUILLMOOR_SERVER_PROGRAM};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& arg : all) argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (::posix_spawn(&fPid, argv[0], &actions, nullptr, argv.data(), environ) != 0) fPid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        ::close(err[1]);
        fOut = out[0];
        fErr = err[0];
    }
    ~TProgram() {
        if (fPid > 0) {
            ::kill(fPid, SIGKILL);
            ::waitpid(fPid, nullptr, 0);
        }
        if (fOut >= 0) ::close(fOut);
        if (fErr >= 0) ::close(fErr);
    }

    bool Started() const { return fPid > 0; }

    // Reads standard output until it holds text or timeoutMs passes.
    bool WaitForOutput(const std::string& text, int64_t timeoutMs = 30000) {
        const int64_t deadline = NowMs() + timeoutMs;
        while (Out.find(text) == std::string::npos) {
            const int64_t left = deadline - NowMs();
            if (left <= 0 || !ReadSome(fOut, Out, static_cast<int>(left))) return false;
        }
        return true;
    }

    void Signal(int signal) { ::kill(fPid, signal); }

    // Waits for the exit (at most timeoutMs), collecting the rest of both
    // outputs up to their ends; -1 when it does not end in time.
    int Wait(int64_t timeoutMs = 30000) {
        const int64_t deadline = NowMs() + timeoutMs;
        // A slow start must not end the reading before the first line comes:
        // only the end of both pipes does.
        pollfd pipes[2] = {{fOut, POLLIN, 0}, {fErr, POLLIN, 0}};
        while ((pipes[0].fd >= 0 || pipes[1].fd >= 0) && NowMs() < deadline) {
            if (::poll(pipes, 2, 100) <= 0) continue;
            for (pollfd& pipe : pipes) {
                if (pipe.fd >= 0 && pipe.revents != 0 && !ReadOpen(pipe.fd, pipe.fd == fOut ? Out : Err)) pipe.fd = -1;
            }
        }
        while (NowMs() < deadline) {
            int status = 0;
            if (::waitpid(fPid, &status, WNOHANG) == fPid) {
                fPid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            ::poll(nullptr, 0, 20);
        }
        return -1;
    }

    std::string Out, Err;

private:
    // False at the end of the stream or when nothing came within timeoutMs.
    static bool ReadSome(int fd, std::string& into, int timeoutMs) {
        pollfd wait{fd, POLLIN, 0};
        if (::poll(&wait, 1, timeoutMs) <= 0) return false;
        char buffer[4096];
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) return false;
        into.append(buffer, static_cast<size_t>(n));
        return true;
    }

    // Appends what the pipe holds; false once it has ended.
    static bool ReadOpen(int fd, std::string& into) {
        char buffer[4096];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) into.append(buffer, static_cast<size_t>(n));
        return n > 0 || (n < 0 && errno == EINTR);
    }

    pid_t fPid = -1;
    int fOut = -1;
    int fErr = -1;
};

// The status line of a GET / to 127.0.0.1:port ("" when nothing came).
std::string FetchStatusLine(int port) {
    const int fd = test::ConnectToLoopback(port, 10);
    if (fd < 0) return {};
    std::string answer;
    const std::string request = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    (void)!::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    pollfd wait{fd, POLLIN, 0};
    char buffer[4096];
    while (answer.find("\r\n") == std::string::npos && ::poll(&wait, 1, 10000) > 0) {
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        answer.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return answer.substr(0, answer.find("\r\n"));
}

// The port of the "Server started (port: N, ..." line.
int StartedPort(const std::string& out) {
    const std::string marker = "Server started (port: ";
    size_t at = out.find(marker);
    return at == std::string::npos ? 0 : std::atoi(out.c_str() + at + marker.size());
}

class TServerProgramTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(fTemp.Path().empty()); }
    test::TTempFolder fTemp;
    const std::string Root = fTemp.Path() + "/";
};

TEST_F(TServerProgramTest, ServesLogsLocksAndSavesOnSigterm) {
    TProgram server({"--data-dir", Root + "data", "--port", "0"});
    ASSERT_TRUE(server.Started());
    ASSERT_TRUE(server.WaitForOutput("Server started (port: ")) << server.Out;
    const int port = StartedPort(server.Out);
    ASSERT_GT(port, 0);

    // A request's log lines reach standard output in the log file's form.
    EXPECT_EQ(FetchStatusLine(port), "HTTP/1.1 200 OK");
    EXPECT_TRUE(server.WaitForOutput("> 127.0.0.1> Login page served.\n")) << server.Out;

    // The data folder is held: neither a second server nor an account command may use it.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--data-dir", Root + "data", "--port", "0"},
          std::vector<std::string>{"--data-dir", Root + "data", "user", "list"}}) {
        SCOPED_TRACE(args.back());
        TProgram second(args);
        EXPECT_EQ(second.Wait(), 1);
        EXPECT_NE(second.Err.find("in use by a running Quillmoor"), std::string::npos) << second.Err;
    }

    // A second server on the taken port fails with the failure line.
    TProgram clash({"--data-dir", Root + "other", "--port", std::to_string(port)});
    EXPECT_EQ(clash.Wait(), 1);
    EXPECT_NE(clash.Out.find("> Failed to start server (port: " + std::to_string(port) + ").\n"), std::string::npos)
        << clash.Out;

    server.Signal(SIGTERM);
    EXPECT_EQ(server.Wait(), 0) << server.Err;
    EXPECT_NE(server.Out.find("> Session ended.\n"), std::string::npos) << server.Out;
    EXPECT_NE(server.Out.find("> Server stopped.\n"), std::string::npos) << server.Out;
    for (const char* name : {"Settings.List", "Quillmoor.Stat", "chatrooms.dat", "icon-cache/FolderExt.bmp"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(std::filesystem::exists(Root + "data/" + name));
    }
}

}  // namespace
}  // namespace qm
