/*
 * Shared scaffolding for the update client tests. It provides a view that records every call
 * instead of showing anything, byte-exact file helpers, a fixture, and an Ed25519 key pair for
 * signature tests. For each test the fixture sets up a fresh temp root, a loopback test server,
 * and a config that points at both. Tests set the server's replies and adjust fConfig first, then
 * call Client(), which builds the client lazily from fConfig and fView. Restart() throws away the
 * client, server, view and folders, so every row of a table-driven test starts the same way.
 */
#pragma once

#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sodium.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tests/update/update_test_server.h"
#include "update/update_client.h"
#include "update/update_view.h"

namespace qm {

// Records everything the client shows and answers its questions as told.
class TRecordingView : public TUpdateView {
  public:
    // One entry per SetProgress call, kept in call order.
    struct TProgress {
        int64_t position;
        int64_t maximum;
        std::string caption;
    };

    void AddToUpdateLog(const std::string& text) override { log.push_back(text); }
    void ClearUpdateLog() override { log.clear(); }
    void SetProgress(int64_t position, int64_t maximum, const std::string& caption) override {
        progress.push_back({position, maximum, caption});
    }
    // Does nothing; this view has no event loop to pump.
    void ProcessMessages() override {}
    void ShowInformation(const std::string& text) override { information.push_back(text); }
    // Records the question and returns whatever the answer field holds, which is true unless a
    // test changes it.
    bool Confirm(const std::string& question) override {
        questions.push_back(question);
        return answer;
    }
    // Records the path and reports success without running anything.
    bool StartInstaller(const std::string& path) override {
        started.push_back(path);
        return true;
    }
    void RequestQuit() override { ++quits; }

    // True only for an exact whole-line match.
    bool Logged(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }

    bool answer = true;
    std::vector<std::string> log;
    std::vector<TProgress> progress;
    std::vector<std::string> information;
    std::vector<std::string> questions;
    std::vector<std::string> started;
    int quits = 0;
};

inline std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file in binary mode; a missing file yields an empty string because the
    // stream fails at once.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const std::string& path, const std::string& bytes) {
    // The temporary stream flushes and closes at the end of the statement.
    std::ofstream(path, std::ios::binary) << bytes;
}

// A fresh update server, recording view and folders (data/ for the installer, tmp/ for the change
// notes) per test; Restart() gives a table row the same fresh start.
class UpdateTest : public ::testing::Test {
  protected:
    static constexpr int32_t kOwnBuild = 55;
    static constexpr const char* kInstaller = "QuillmoorInstall.exe";
    static constexpr const char* kNotes = "QuillmoorInstall.txt";

    void SetUp() override {
        const char* tmp = std::getenv("TMPDIR");
        // Falls back to /tmp when TMPDIR is unset or empty. mkdtemp replaces the six X's in place
        // and creates the folder.
        std::string pattern = std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") + "/qm-update-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        fRoot = pattern;
        Restart();
    }
    void TearDown() override {
        // The client goes first, while the server thread is still running, and then the whole root
        // is removed with errors ignored.
        fClient.reset();
        fServer.reset();
        std::error_code ec;
        std::filesystem::remove_all(fRoot, ec);
    }

    void Restart() {
        // Drops the old client before the view and config it was built from are replaced; the next
        // Client() call builds a fresh one.
        fClient.reset();
        // Assigning destroys the previous server, which stops and joins its thread; the new server
        // listens on a new free port.
        fServer = std::make_unique<TUpdateTestServer>();
        ASSERT_NE(fServer->Port(), 0);
        fView = TRecordingView();
        std::error_code ec;
        std::filesystem::remove_all(fRoot + "/data", ec);
        std::filesystem::remove_all(fRoot + "/tmp", ec);
        // Both folders are emptied and recreated, so files from an earlier row never carry over.
        std::filesystem::create_directories(fRoot + "/data");
        std::filesystem::create_directories(fRoot + "/tmp");
        fConfig = TUpdateConfig();
        fConfig.updatehost = "127.0.0.1";
        fConfig.updateport = fServer->Port();
        fConfig.build = kOwnBuild;
        fConfig.mainpath = DataFolder();
        fConfig.tempfolder = TempFolder();
        // Two-second timeouts keep a test that hits a silent or stalled server short.
        fConfig.connectTimeoutMs = 2000;
        fConfig.readTimeoutMs = 2000;
    }

    // The trailing slash lets callers append a file name, as in DataFolder() + kInstaller.
    std::string DataFolder() const { return fRoot + "/data/"; }
    std::string TempFolder() const { return fRoot + "/tmp/"; }

    // Built on first use, so a test can change fConfig or the view's answer beforehand.
    TUpdateClient& Client() {
        if (!fClient) fClient = std::make_unique<TUpdateClient>(fConfig, fView);
        return *fClient;
    }

    // After any check or request: nothing left running and every connection closed again.
    void ExpectIdle() {
        EXPECT_FALSE(Client().CheckingUpdates());
        EXPECT_FALSE(Client().Downloading());
        // WaitAllClosed gives the client up to five seconds to close every connection it opened.
        EXPECT_TRUE(fServer->WaitAllClosed());
    }

    // A loopback port on which nobody listens.
    static int ClosedPort() {
        // Binding port 0 lets the kernel choose a free port, and getsockname reads that port back.
        // The socket never listens and is closed, so a connect there is refused. The result is 0
        // if bind or getsockname fails.
        const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        int port = 0;
        if (::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
            ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            port = ntohs(address.sin_port);
        }
        ::close(probe);
        return port;
    }

    std::vector<std::string> Commands() const {
        std::vector<std::string> commands;
        // Each request is recorded as "COMMAND argument"; the text up to the first space is the
        // command, and a request with no space is kept whole.
        for (const std::string& request : fServer->Requests()) commands.push_back(request.substr(0, request.find(' ')));
        return commands;
    }

    std::string fRoot;
    std::unique_ptr<TUpdateTestServer> fServer;
    TRecordingView fView;
    TUpdateConfig fConfig;
    std::unique_ptr<TUpdateClient> fClient;
};

// An Ed25519 key pair made for one test.
struct TTestKeys {
    TTestKeys() {
        // sodium_init returns 0 on the first call, 1 if already initialized and -1 on failure, so
        // any non-negative result is fine.
        EXPECT_GE(sodium_init(), 0);
        crypto_sign_keypair(publicKey, secretKey);
    }
    std::string PublicHex() const {
        // Two hex digits per key byte plus the terminating nul.
        char hex[sizeof(publicKey) * 2 + 1];
        sodium_bin2hex(hex, sizeof(hex), publicKey, sizeof(publicKey));
        return hex;
    }
    std::string PublicBase64(int variant) const {
        // The buffer is sized for the padded original variant, the longest one, so the other
        // variants fit as well.
        char text[sodium_base64_ENCODED_LEN(sizeof(publicKey), sodium_base64_VARIANT_ORIGINAL)];
        sodium_bin2base64(text, sizeof(text), publicKey, sizeof(publicKey), variant);
        return text;
    }
    // The raw 64-byte detached signature of content.
    std::string Sign(const std::string& content) const {
        unsigned char signature[crypto_sign_BYTES];
        crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(content.data()), content.size(),
                             secretKey);
        // The signature is binary and may contain zero bytes, so the length is passed explicitly.
        return std::string(reinterpret_cast<const char*>(signature), sizeof(signature));
    }

    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
};

}  // namespace qm
