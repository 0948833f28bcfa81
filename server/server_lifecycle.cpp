/*
 * Runs the program's life around one HTTP server. StartUp initializes each subsystem, finds the
 * data folder, records it and the program folder in settings, moves an old settings file, seeds
 * the icon cache and loads the saved data. Toggle starts or stops the server from the current
 * settings, and Start and Stop call it only when the state would change. Shutdown stops the server
 * and saves everything; TearDown then undoes the initializations. The event callbacks keep a count
 * of live sessions in fSessionsRunning, and fStartTime is nonzero only while a started server
 * runs.
 */
#include "server/server_lifecycle.h"

#include <unistd.h>

#include <climits>
#include <mutex>
#include <string>

#include "accounts/accounts.h"
#include "accounts/accounts_file.h"
#include "chat/chat_rooms.h"
#include "icons/file_icons.h"
#include "icons/icon_cache_folder.h"
#include "log/log_list.h"
#include "server/request_handler.h"
#include "settings/settings.h"
#include "statistics/statistics.h"
#include "transfers/transfer_list.h"
#include "util/file_operations.h"
#include "util/file_system.h"
#include "util/path_text.h"
#include "util/special_folders.h"

namespace qm {

namespace {

// The name passed to ProgramDataFolder to locate the data folder.
constexpr const char* kProgramName = "Quillmoor";

}  // namespace

std::string ExecutableFolder() {
    char buffer[PATH_MAX];
    // readlink writes no terminating NUL, so only its count n is used. For "/opt/q/bin/quill" the
    // result is "/opt/q/bin/", with the slash kept; a failure gives "".
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    std::string path(buffer, static_cast<size_t>(n));
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

TServerLifecycle::TServerLifecycle() = default;

TServerLifecycle::~TServerLifecycle() {
    // The server's threads call back into this object; none may outlive it.
    fServer.Stop();
}

bool TServerLifecycle::StartUp(const TStartupOptions& options) {
    fSessionsRunning = 0;
    fStartTime = 0;
    fPortOverride = options.PortOverride;
    fBindAddress = options.BindAddress;

    InitLogList();
    InitSettings();
    InitAccounts();
    TransferListInit();
    StatisticsInit();
    ChatInit();
    InitFileIcons();
    // Set before the data folder is checked, so TearDown still undoes the initializations when
    // StartUp returns false.
    fSetUp = true;

    SetDataFolderOverride(options.DataFolder);
    const std::string dataFolder = ProgramDataFolder(kProgramName, "", false, true);
    // Without an existing data folder, nothing is loaded and the caller learns of it from the
    // result.
    if (dataFolder.empty() || !IsFolder(dataFolder)) return false;
    const std::string mainpath = AddTrailingSeparator(dataFolder, kPathDelimiter);
    const std::string programFolder =
        AddTrailingSeparator(options.ProgramFolder.empty() ? ExecutableFolder() : options.ProgramFolder, kPathDelimiter);
    WriteSetting(&TSettings::Mainpath, mainpath);
    WriteSetting(&TSettings::AppFolder, programFolder);

    // Older installations kept the settings beside the program. The move is
    // done when MoveFiles returns; no wait for a shell is needed here.
    if (!programFolder.empty() && FileSizeOf(programFolder + kSettingsFileName) >= 0 &&
        !IsFolder(programFolder + kSettingsFileName)) {
        MoveFiles(programFolder + kSettingsFileName, mainpath + kSettingsFileName, false, false, false);
    }
    const std::string iconFolder = mainpath + kIconCacheFolderName;
    // The icon cache is seeded only when missing; an existing cache is never overwritten.
    if (!IsFolder(iconFolder)) {
        const std::string shipped = ShippedIconCacheFolder(programFolder);
        if (!shipped.empty()) CopyFolder(RemoveTrailingSeparator(shipped), iconFolder, false, false, false, false);
    }

    // Loaded after the move, so a migrated settings file is the one that is read.
    LoadSettings(mainpath + kSettingsFileName);
    // Written after the file is loaded, so a port given at start overrides the saved one.
    if (options.PortOverride > 0) WriteSetting(&TSettings::PortOverride, options.PortOverride);
    if (LoadAccounts(mainpath)) {
        AddLogLine("User manager loaded (" + std::to_string(AccountCount()) + " accounts).");
    }
    LoadStatistics(mainpath);
    LoadChatRooms(mainpath);
    return true;
}

THttpServerEvents TServerLifecycle::MakeEvents() {
    THttpServerEvents events;
    events.OnCommand = [](THttpRequest& request, THttpResponse& response) {
        IdHTTPServer1CommandGet(request, response);
    };
    events.OnConnect = [](const std::string&) { CountConnection(); };
    // Captures this; the destructor stops the server first, so no callback runs on a destroyed
    // object.
    events.OnSessionStart = [this](THttpSession& session) {
        AddLogLine(session.RemoteHost() + "> Session started.");
        ++fSessionsRunning;
    };
    events.OnSessionEnd = [this](THttpSession& session) {
        std::string user;
        {
            // Taken under the session lock, like the handler's own access; "username" is the same
            // key the handler stores.
            std::lock_guard<THttpSession> guard(session);
            user = session.Content.Values("username");
        }
        if (!user.empty()) RemoveActiveChatUser(user);
        AddLogLine(session.RemoteHost() + "> Session ended.");
        --fSessionsRunning;
    };
    // The browser named a session from before; the server starts a new one.
    events.OnInvalidSession = [](const std::string&, const std::string&) {};
    events.OnException = [](const std::string& what) { DebugTrace(what); };
    return events;
}

bool TServerLifecycle::Toggle() {
    // Zeroed on both branches and set again only after a successful start.
    fStartTime = 0;
    if (fServer.Active()) {
        // Ends every session (their end events run on this thread) before the
        // listener and the connections close.
        fServer.Stop();
        AddLogLine("Server stopped.");
    } else {
        const TSettingsValues settings = CopySettings();
        // PortOverride from the settings beats Port unless it is 0, and a start option of 0 or
        // above beats both. With option -1, override 0 and Port 80, the server listens on 80.
        int32_t port = settings.PortOverride != 0 ? settings.PortOverride : settings.Port;
        if (fPortOverride >= 0) port = fPortOverride;
        THttpServerConfig config;
        config.ServerName = settings.ServerName;
        config.SessionTimeoutMs = settings.SessionTimeout;
        // A negative maximum becomes 0.
        config.MaxConnections = settings.maxConnections < 0 ? 0 : settings.maxConnections;
        // The cast happens before the range test below, but the server is never started with a
        // value that was cut short.
        config.Port = static_cast<uint16_t>(port);
        config.BindAddress = fBindAddress;
        // The callbacks are set again on every start.
        fServer.Events = MakeEvents();
        if (port >= 0 && port <= 65535 && fServer.Start(config)) {
            AddLogLine("Server started (port: " + std::to_string(fServer.Port()) +
                       ", timeout: " + std::to_string(settings.SessionTimeout / 1000) + "s).");
            fStartTime = Now();
        } else {
            DebugTrace(fServer.LastError());
            AddLogLine("Failed to start server (port: " + std::to_string(port) + ").");
        }
    }
    // Reported on both branches, with the state the server actually reached.
    ServerActiveChanged(fServer.Active());
    return fServer.Active();
}

bool TServerLifecycle::Start() {
    // Toggles only when stopped, just as Stop toggles only when running, so neither call flips the
    // server the wrong way.
    return fServer.Active() || Toggle();
}

void TServerLifecycle::Stop() {
    if (fServer.Active()) Toggle();
}

bool TServerLifecycle::Shutdown() {
    // The statistics are saved with the on-line period still open, so the next
    // start closes it at the time of this save.
    fStartTime = 0;
    while (fServer.Active()) fServer.Stop();
    const std::string mainpath = ReadSetting(&TSettings::Mainpath);
    // With no main path, as when StartUp found no data folder, nothing is saved.
    if (mainpath.empty()) return false;
    bool saved = SaveAccounts(mainpath);
    // The save call sits before the &&, so every save runs even after an earlier one fails; the
    // result is true only when all four succeed.
    saved = SaveStatistics(mainpath) && saved;
    saved = SaveSettings(mainpath + kSettingsFileName) && saved;
    saved = SaveChatRooms(mainpath) && saved;
    return saved;
}

void TServerLifecycle::TearDown() {
    // Runs only once, and only after StartUp has initialized the subsystems.
    if (!fSetUp) return;
    // Stopped before the subsystems go, since the request and session callbacks use them.
    fServer.Stop();
    ChatDone();
    DoneAccounts();
    TransferListDone();
    StatisticsDone();
    DoneSettings();
    DoneLogList();
    DoneFileIcons();
    SetDataFolderOverride("");
    fSetUp = false;
}

}  // namespace qm
