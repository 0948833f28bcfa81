#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/http/http_server.h"
#include "util/date_time.h"

namespace qm {

// What the start-up needs to know that the program decides.
struct TStartupOptions {
    // The data folder (--data-dir); empty takes $QUILLMOOR_DATA_DIR, else the
    // user's data home + "Quillmoor".
    std::string DataFolder;
    // The folder of the program file; empty finds the running executable's.
    std::string ProgramFolder;
    // A port for this run only (--port), never saved; 0 picks a free port
    // (BoundPort tells which); -1 keeps the stored one.
    int32_t PortOverride = -1;
    // An IPv4 address to listen on; empty listens on every address.
    std::string BindAddress;
    // The desktop program starts serving at its first activation even when
    // the settings do not ask for it (--start).
    bool StartServer = false;
};

// The program's start-up, server start and stop, and shutdown, shared by the
// desktop and the headless program. One instance per process, driven from the
// main thread; the server events it installs run on the server's threads.
//
// StartUp sets up every process-wide store, so it must come before any of
// them is used, and TearDown (after Shutdown) must come after the last use.
class TServerLifecycle {
public:
    TServerLifecycle();
    ~TServerLifecycle();
    TServerLifecycle(const TServerLifecycle&) = delete;
    TServerLifecycle& operator=(const TServerLifecycle&) = delete;

    // Sets up the stores in their order, fixes the data and program folders,
    // carries an old Settings.List and the shipped icon-cache over into the
    // data folder, and loads settings, accounts, statistics and chat rooms.
    // False only when the data folder cannot be made (nothing is loaded then;
    // TearDown is still due).
    bool StartUp(const TStartupOptions& options);

    // Starts the server when it is stopped, stops it when it runs (the
    // window's Start/Stop button). Logs the outcome and tells the statistics.
    // Returns Active() afterwards.
    bool Toggle();
    // Toggle when stopped; true when the server runs afterwards.
    bool Start();
    // Toggle when running.
    void Stop();

    bool Active() const { return fServer.Active(); }
    // The port the running server is bound to; 0 while stopped.
    uint16_t BoundPort() const { return fServer.Port(); }
    int ConnectionCount() const { return fServer.ConnectionCount(); }
    // Live sessions by the start and end events; any thread.
    int32_t SessionsRunning() const { return fSessionsRunning.load(); }
    // When the server was last started; 0 while stopped or after a failed start.
    TDateTime StartTime() const { return fStartTime.load(); }

    // Stops the server and saves accounts, statistics, settings and chat
    // rooms into the data folder. The window positions are the desktop
    // program's own. True when every file was written.
    bool Shutdown();
    // Frees the process-wide stores in their order. Nothing may use them
    // afterwards (take the last log lines first).
    void TearDown();

private:
    THttpServerEvents MakeEvents();

    THttpServer fServer;
    std::atomic<int32_t> fSessionsRunning{0};
    std::atomic<TDateTime> fStartTime{0};
    int32_t fPortOverride = -1;
    std::string fBindAddress;
    bool fSetUp = false;
};

// The folder of the running executable, ending in "/"; empty when unknown.
std::string ExecutableFolder();

}  // namespace qm
