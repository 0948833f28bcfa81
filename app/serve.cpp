#include "app/serve.h"

#include <signal.h>

#include <cerrno>
#include <ctime>
#include <ostream>

#include "app/data_folder.h"
#include "app/log_output.h"
#include "log/log_list.h"
#include "server/data_folder_lock.h"
#include "server/server_lifecycle.h"
#include "settings/settings.h"
#include "statistics/statistics.h"
#include "util/date_time.h"

namespace qm {

namespace {

// The log lines reach the output within this time.
constexpr long kTickNs = 250'000'000;
// The statistics are saved after this many minutes, as the window's timer does.
constexpr double kStatisticsSaveMinutes = 30;

void SaveStatisticsWhenDue() {
    const double minutes = (Now() - GetLastSaved()) * 24 * 60;
    if (minutes > kStatisticsSaveMinutes) SaveStatistics(ReadSetting(&TSettings::Mainpath));
}

}  // namespace

int Serve(const TCommandLine& line, std::ostream& out, std::ostream& err) {
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A closed standard output must not end the process before it saves.
    signal(SIGPIPE, SIG_IGN);

    const std::string folder = ResolveDataFolder(line.DataDir);
    if (folder.empty()) {
        err << "quillmoor-server: the data folder cannot be found or made\n";
        return 1;
    }
    TDataFolderLock lock;
    std::string error;
    if (!lock.Acquire(folder, error)) {
        err << "quillmoor-server: " << error << "\n";
        return 1;
    }

    TServerLifecycle lifecycle;
    TStartupOptions options;
    options.DataFolder = folder;
    options.PortOverride = line.Port;
    if (!lifecycle.StartUp(options)) {
        err << "quillmoor-server: the data folder " << folder << " cannot be used\n";
        lifecycle.TearDown();
        return 1;
    }
    int status = 0;
    if (lifecycle.Start()) {
        WriteWaitingLogLines(out);
        for (;;) {
            const timespec tick{0, kTickNs};
            const int signal = sigtimedwait(&stopSignals, nullptr, &tick);
            WriteWaitingLogLines(out);
            if (signal == SIGINT || signal == SIGTERM) break;
            SaveStatisticsWhenDue();
        }
    } else {
        status = 1;
    }
    // Stops without telling the statistics, so the saved file keeps the open
    // on-line period and the next start closes it at this save.
    const bool wasActive = lifecycle.Active();
    if (!lifecycle.Shutdown()) AddLogLine("Failed to save the data folder " + folder + ".");
    if (wasActive) AddLogLine("Server stopped.");
    WriteWaitingLogLines(out);
    lifecycle.TearDown();
    return status;
}

}  // namespace qm
