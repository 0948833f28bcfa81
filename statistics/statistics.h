#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "util/date_time.h"

namespace qm {

// The fields of the statistics record, in their declared order. Date-times are local; 0 means "not set".
struct TStatisticsValues {
    int64_t connectionssincestart = 0;   // never reset, never saved
    int64_t bytesreadsincestart = 0;     // nothing adds to it
    int64_t byteswrittensincestart = 0;  // never reset, never saved
    int64_t connections = 0;
    int32_t sessions = 0;   // nothing adds to it
    int64_t bytesread = 0;  // nothing adds to it
    int64_t byteswritten = 0;
    TDateTime reset = 0;          // when the persisted counters were last zeroed
    TDateTime totalonline = 0;    // span in days: the closed on-line periods since onlinestarted
    TDateTime onlinestarted = 0;  // start of the on-line accounting
    TDateTime started = 0;        // start of the open on-line period; 0 when none is open
    TDateTime lastsaved = 0;      // last successful save; 0 asks the timer for a save at its next tick
};

// Counters of connections and bytes and the on-line accounting of the HTTP server. One record per process
// lives behind the operations below; each takes `lock` for its whole run (file reading and writing
// included) and takes no other lock while holding it.
struct TStatistics : TStatisticsValues {
    std::mutex lock;
};

// The name of the statistics file inside the data folder.
inline constexpr const char* kStatisticsFileName = "Quillmoor.Stat";

// Replaces the clock that every statistics operation reads; an empty function restores the real local clock.
// For tests; call it while no other thread uses the statistics.
void SetStatisticsClock(std::function<TDateTime()> now);

// Zeroes everything, then resets with the on-line data, so the accounting starts at program start.
void StatisticsInit();
void StatisticsDone();

// Reads folder/Quillmoor.Stat. False, changing nothing, when the file is missing or unreadable. A missing,
// empty or malformed value ends the load at its key with false: the values read before it stay loaded.
bool LoadStatistics(const std::string& folder);
// Writes the nine lines crash-safe (the previous file stays whole when writing fails). True sets lastsaved.
bool SaveStatistics(const std::string& folder);

// Zeroes the persisted counters and stamps `reset`; with includeOnline also restarts the on-line accounting.
void ResetStatistics(bool includeOnline);
// Called with the server's resulting state after every start or stop attempt.
void ServerActiveChanged(bool active);

// Connection threads.
void CountConnection();
void AddBytesWritten(int64_t count);

int64_t GetConnectionsSinceStart();
int64_t GetBytesWrittenSinceStart();
int64_t GetBytesWrittenTotal();
int64_t GetBytesReadSinceStart();
int64_t GetBytesReadTotal();
TDateTime GetLastSaved();
// Share of the time since onlinestarted that the server was on line, in percent; 0 while stopped, right
// after a reset with the on-line data, and when the figure cannot be computed.
double OnlinePercentage();

// A copy of every field but the lock, for display and tests.
TStatisticsValues GetStatisticsValues();

}  // namespace qm
