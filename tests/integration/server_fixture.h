#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "accounts/user_data.h"
#include "http_client.h"
#include "server/server_lifecycle.h"

namespace qm::test {

// A fresh data folder, a shared folder and the real start-up for every test;
// the server itself starts on 127.0.0.1 at a free port when StartServer is
// called, so a test may change settings first. TearDown stops, saves and
// tears everything down.
class TServerTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Options for the start-up; the default uses the shipped icon-cache.
    virtual TStartupOptions Options();

    // Starts the server and fails the test when it does not start.
    void StartServer();
    int Port() const { return Lifecycle.BoundPort(); }
    THttpClient Client() const { return THttpClient(Port()); }

    // Adds an account with this name, password and shared folders
    // ("alias=folder;" list) and the rights of `rights` (its other fields).
    void AddUser(const std::string& name, const std::string& password, const std::string& virtualdir,
                 TUserData rights = {});
    // An account "bob" / "secret" sharing ShareFolder as "files", with every right.
    void AddBob();
    // Logs client in as bob/secret and fails the test unless it gets the listing.
    void LogInBob(THttpClient& client);

    // Every log line so far (text without time), oldest first.
    const std::vector<std::string>& Log();
    // Waits up to a few seconds for an exact log line.
    bool WaitForLog(const std::string& line);
    // How many log lines so far equal line.
    int CountLog(const std::string& line);
    // Forgets the lines seen so far.
    void ClearLog();

    static void WriteFile(const std::string& path, const std::string& content);
    static std::string ReadFile(const std::string& path);
    static bool Exists(const std::string& path);

    std::string Root;          // the test's own temporary folder, ending in "/"
    std::string DataFolder;    // Root + "data/"
    std::string ShareFolder;   // Root + "share/"; holds a.txt ("hello") and sub/
    TServerLifecycle Lifecycle;

private:
    std::vector<std::string> fLog;
};

}  // namespace qm::test
