// Start-up, start and stop, limits and shutdown of the real server.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "settings/settings.h"
#include "statistics/statistics.h"
#include "server_fixture.h"

namespace qm::test {
namespace {

using TLifecycleTest = TServerTest;

// A socket connected to 127.0.0.1:port, or -1.
int ConnectLoopback(int port) {
    // The caller owns the returned descriptor and must close it; on failure it is closed here, so
    // -1 leaks nothing.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
    if (fd >= 0) ::close(fd);
    return -1;
}

// A socket listening on a free loopback port; the port goes to port.
int ListenLoopback(int& port) {
    // Binding port 0 lets the kernel choose a free port, and getsockname reads it back. The socket
    // keeps listening, so the port stays taken until the caller closes it.
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(fd, 4) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        if (fd >= 0) ::close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

TEST_F(TLifecycleTest, StartLineGivesTheTimeoutInWholeSeconds) {
    struct TRow {
        int32_t timeoutMs;
        std::string shown;
    };
    // Milliseconds are shown truncated: 1500 gives "1s" and 900000 gives "900s".
    for (const TRow& row : {TRow{900000, "900s"}, TRow{1500, "1s"}, TRow{120000, "120s"}}) {
        SCOPED_TRACE(row.timeoutMs);
        WriteSetting(&TSettings::SessionTimeout, row.timeoutMs);
        ClearLog();
        // Toggle returns true when it starts the server and false when it stops it, as the two
        // calls here check.
        ASSERT_TRUE(Lifecycle.Toggle());
        EXPECT_GT(Lifecycle.StartTime(), 0);
        EXPECT_TRUE(WaitForLog("Server started (port: " + std::to_string(Port()) + ", timeout: " + row.shown + ")."));
        EXPECT_FALSE(Lifecycle.Toggle());
        // The log is cleared on each pass, so exactly one stop line belongs to this row.
        EXPECT_EQ(CountLog("Server stopped."), 1);
    }
}

TEST_F(TLifecycleTest, PortInUseLogsTheFailureAndStaysStopped) {
    int port = 0;
    const int taken = ListenLoopback(port);
    ASSERT_GE(taken, 0);
    // The fixture's own instance is shut down and torn down, so start-up can run again with the
    // taken port as its override.
    Lifecycle.Shutdown();
    Lifecycle.TearDown();
    TStartupOptions options = Options();
    options.PortOverride = port;
    ASSERT_TRUE(Lifecycle.StartUp(options));

    // Start fails, and all visible state stays as if the server never started.
    EXPECT_FALSE(Lifecycle.Start());
    EXPECT_FALSE(Lifecycle.Active());
    EXPECT_EQ(Lifecycle.StartTime(), 0);
    EXPECT_TRUE(WaitForLog("Failed to start server (port: " + std::to_string(port) + ")."));
    EXPECT_EQ(CountLog("Server started (port: " + std::to_string(port) + ", timeout: 120s)."), 0);
    EXPECT_EQ(OnlinePercentage(), 0);
    ::close(taken);
}

TEST_F(TLifecycleTest, FreshDataFolderGetsIconsAndDefaults) {
    EXPECT_TRUE(Exists(DataFolder + "icon-cache/FolderExt.bmp"));
    EXPECT_EQ(ReadSetting(&TSettings::Port), 80);
    // With no older settings present, the main path defaults to the data folder.
    EXPECT_EQ(ReadSetting(&TSettings::Mainpath), DataFolder);
    EXPECT_EQ(ReadSetting(&TSettings::AppFolder), std::string(QUILLMOOR_TEST_RESOURCES) + "/");
}

class TCarryOverTest : public TServerTest {
protected:
    // Builds the old program folder before start-up reads the options, so the carried-over files
    // are found on the first run.
    TStartupOptions Options() override {
        // A program folder of an older installation, with its own settings
        // file, replacing one already in the data folder.
        std::filesystem::create_directories(Root + "program/icon-cache");
        std::filesystem::create_directories(DataFolder);
        WriteFile(Root + "program/Settings.List", "[settings]\nservername=Moved\nport=8123\n");
        WriteFile(Root + "program/icon-cache/FolderExt.bmp", "old picture");
        WriteFile(DataFolder + "Settings.List", "[settings]\nservername=Replaced\n");
        TStartupOptions options = TServerTest::Options();
        options.ProgramFolder = Root + "program";
        return options;
    }
};

TEST_F(TCarryOverTest, OldSettingsFileMovesIntoTheDataFolder) {
    // The program folder's settings file is moved, not copied, and its values win over the data
    // folder's "Replaced" file.
    EXPECT_FALSE(Exists(Root + "program/Settings.List"));
    EXPECT_EQ(ReadSetting(&TSettings::ServerName), "Moved");
    EXPECT_EQ(ReadSetting(&TSettings::Port), 8123);
    // The old icon is carried into the data folder's cache.
    EXPECT_EQ(ReadFile(DataFolder + "icon-cache/FolderExt.bmp"), "old picture");
}

TEST_F(TLifecycleTest, ShutdownSavesEverythingButTheRunOnlyPort) {
    AddBob();
    StartServer();
    ASSERT_TRUE(Lifecycle.Shutdown());
    for (const char* name : {"accounts.list", "Quillmoor.Stat", "Settings.List", "chatrooms.dat"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(Exists(DataFolder + name));
    }
    EXPECT_NE(ReadFile(DataFolder + "accounts.list").find("bob"), std::string::npos);
    // The saved file still holds the default port=80, although this run listened on Port().
    EXPECT_NE(ReadFile(DataFolder + "Settings.List").find("port=80"), std::string::npos);
    EXPECT_FALSE(Lifecycle.Active());
}

TEST_F(TLifecycleTest, ConnectionBeyondTheLimitIsRefused) {
    WriteSetting(&TSettings::maxConnections, 1);
    StartServer();
    const int64_t before = GetConnectionsSinceStart();
    const int held = ConnectLoopback(Port());
    ASSERT_GE(held, 0);
    // Polls up to 500 times, 10 ms apart (5 s), until the server has accepted the held socket.
    for (int i = 0; i < 500 && Lifecycle.ConnectionCount() < 1; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(Lifecycle.ConnectionCount(), 1);

    THttpReply refused = Client().Get("/");
    // With the one slot taken, a second connection gets 503.
    EXPECT_EQ(refused.Status, 503);
    ::close(held);
    // Waits for the server to release the slot after the held socket closes before trying again.
    for (int i = 0; i < 500 && Lifecycle.ConnectionCount() > 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(Client().Get("/").Status, 200);
    // The held and the served connection were counted; the refused one was not.
    EXPECT_EQ(GetConnectionsSinceStart() - before, 2);
}

TEST_F(TLifecycleTest, HeaderLinesBeyondTheLimitAnswer431) {
    StartServer();
    // The limit is 2048 lines: 2000 stays under it, and 2049 is the first count over it.
    for (int lines : {2000, 2049}) {
        SCOPED_TRACE(lines);
        std::vector<std::string> headers;
        // For 2049 this makes 2046 fillers; with X-Last, Host and Accept the request has 2049
        // lines.
        for (int i = 0; i < lines - 3; ++i) headers.push_back("X-Filler-" + std::to_string(i) + ": 1");
        // With curl's Host and Accept lines the request holds exactly `lines` lines.
        headers.push_back("X-Last: 1");
        THttpReply reply = Client().Get("/", headers);
        EXPECT_EQ(reply.Status, lines > 2048 ? 431 : 200);
    }
}

}  // namespace
}  // namespace qm::test
