#include "statistics/statistics.h"

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "log/log_list.h"
#include "statistics/float_text.h"
#include "util/atomic_file.h"
#include "util/date_time.h"
#include "util/path_text.h"
#include "util/text_list.h"
#include "util/text_search.h"

namespace qm {

namespace {

TStatistics Statistics;

// Guarded by Statistics.lock; replaced only by tests while nothing else runs.
std::function<TDateTime()> StatisticsClock;

TDateTime NowLocked() { return StatisticsClock ? StatisticsClock() : Now(); }

std::string StatisticsFilePath(const std::string& folder) {
    return AddTrailingSeparator(folder, kPathDelimiter) + kStatisticsFileName;
}

void ResetLocked(bool includeOnline) {
    const TDateTime now = NowLocked();
    Statistics.connections = 0;
    Statistics.sessions = 0;
    Statistics.bytesread = 0;
    Statistics.byteswritten = 0;
    Statistics.reset = now;
    if (includeOnline) {
        Statistics.totalonline = 0;
        Statistics.onlinestarted = now;
        Statistics.started = 0;
    }
}

// The file's lines, whatever their line ends; false when the file cannot be read.
bool ReadLines(const std::string& path, std::vector<std::string>& lines) {
    std::string content;
    if (!ReadWholeFile(path, content)) return false;
    lines = SplitLines(content);
    return true;
}

// The rest of the first line whose part before its first "=" is key (ignoring case); empty when none is.
std::string ValueOf(const std::vector<std::string>& lines, std::string_view key) {
    for (const std::string& line : lines) {
        const size_t equals = line.find('=');
        if (equals != std::string::npos &&
            LowerAsciiText(std::string_view(line).substr(0, equals)) == LowerAsciiText(key)) {
            return line.substr(equals + 1);
        }
    }
    return {};
}

// Counters are never negative; a negative one in the file is as bad as a non-number.
bool ReadCounter(const std::vector<std::string>& lines, std::string_view key, int64_t& field) {
    int64_t value = 0;
    if (!ParseDecimalInt64(ValueOf(lines, key), value) || value < 0) return false;
    field = value;
    return true;
}

bool ReadDate(const std::vector<std::string>& lines, std::string_view key, TDateTime& field) {
    return ParseGeneralFloat(ValueOf(lines, key), field);
}

bool LoadLocked(const std::vector<std::string>& lines) {
    TStatistics& s = Statistics;
    if (!ReadCounter(lines, "connections", s.connections)) return false;
    // Older files may hold a wider number; the field keeps its low 32 bits. Those may read as negative, and
    // are saved so, so a negative figure here is as good as any.
    int64_t sessions = 0;
    if (!ParseDecimalInt64(ValueOf(lines, "sessions"), sessions)) return false;
    s.sessions = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(sessions)));
    if (!ReadCounter(lines, "bytesread", s.bytesread)) return false;
    if (!ReadCounter(lines, "byteswritten", s.byteswritten)) return false;
    return ReadDate(lines, "reset", s.reset) && ReadDate(lines, "started", s.started) &&
           ReadDate(lines, "totalonline", s.totalonline) && ReadDate(lines, "onlinestarted", s.onlinestarted) &&
           ReadDate(lines, "lastsaved", s.lastsaved);
}

// Counters stop at the largest number rather than overflow: a file may bring one in close to it.
void AddToCounter(int64_t& counter, int64_t count) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    if (count > 0 && counter > kMax - count) {
        counter = kMax;
    } else if (count < 0 && counter < kMin - count) {
        counter = kMin;
    } else {
        counter += count;
    }
}

// One field, read under the lock.
template <typename T>
T ReadField(T TStatisticsValues::*field) {
    std::lock_guard guard(Statistics.lock);
    return Statistics.*field;
}

}  // namespace

void SetStatisticsClock(std::function<TDateTime()> now) {
    std::lock_guard guard(Statistics.lock);
    StatisticsClock = std::move(now);
}

void StatisticsInit() {
    std::lock_guard guard(Statistics.lock);
    static_cast<TStatisticsValues&>(Statistics) = TStatisticsValues{};
    ResetLocked(true);
}

void StatisticsDone() {
    std::lock_guard guard(Statistics.lock);
    static_cast<TStatisticsValues&>(Statistics) = TStatisticsValues{};
}

bool LoadStatistics(const std::string& folder) {
    std::lock_guard guard(Statistics.lock);
    std::vector<std::string> lines;
    if (!ReadLines(StatisticsFilePath(folder), lines)) return false;
    return LoadLocked(lines);
}

bool SaveStatistics(const std::string& folder) {
    std::lock_guard guard(Statistics.lock);
    const TStatistics& s = Statistics;
    const TDateTime now = NowLocked();
    std::string text;
    const auto line = [&text](const char* key, const std::string& value) {
        text += key;
        text += '=';
        text += value;
        text += "\r\n";
    };
    line("connections", std::to_string(s.connections));
    line("sessions", std::to_string(s.sessions));
    line("bytesread", std::to_string(s.bytesread));
    line("byteswritten", std::to_string(s.byteswritten));
    line("reset", FormatGeneralFloat(s.reset));
    line("started", FormatGeneralFloat(s.started));
    line("totalonline", FormatGeneralFloat(s.totalonline));
    line("onlinestarted", FormatGeneralFloat(s.onlinestarted));
    line("lastsaved", FormatGeneralFloat(now));
    if (!WriteFileAtomically(StatisticsFilePath(folder), text)) {
        DebugTrace("Exception on saving statistics file.");
        return false;
    }
    Statistics.lastsaved = now;
    return true;
}

void ResetStatistics(bool includeOnline) {
    std::lock_guard guard(Statistics.lock);
    ResetLocked(includeOnline);
}

void ServerActiveChanged(bool active) {
    std::lock_guard guard(Statistics.lock);
    TStatistics& s = Statistics;
    const TDateTime now = NowLocked();
    if (active) {
        if (s.onlinestarted == 0) {
            s.onlinestarted = now;
            s.totalonline = 0;
        }
        if (s.started != 0) {
            // A period left open by the previous run ends at its last save. Without a save after its start
            // (lastsaved missing from the file, or 0) its length is unknown, and it counts as nothing rather
            // than as a negative span of decades.
            if (s.lastsaved > s.started) s.totalonline += s.lastsaved - s.started;
            s.lastsaved = 0;
        }
        s.started = now;
    } else {
        if (s.started > 0) {
            s.totalonline += now - s.started;
            s.lastsaved = 0;
        }
        s.started = 0;
    }
}

void CountConnection() {
    std::lock_guard guard(Statistics.lock);
    AddToCounter(Statistics.connectionssincestart, 1);
    AddToCounter(Statistics.connections, 1);
}

void AddBytesWritten(int64_t count) {
    std::lock_guard guard(Statistics.lock);
    AddToCounter(Statistics.byteswrittensincestart, count);
    AddToCounter(Statistics.byteswritten, count);
}

int64_t GetConnectionsSinceStart() { return ReadField(&TStatisticsValues::connectionssincestart); }

int64_t GetBytesWrittenSinceStart() { return ReadField(&TStatisticsValues::byteswrittensincestart); }

int64_t GetBytesWrittenTotal() { return ReadField(&TStatisticsValues::byteswritten); }

int64_t GetBytesReadSinceStart() { return ReadField(&TStatisticsValues::bytesreadsincestart); }

int64_t GetBytesReadTotal() { return ReadField(&TStatisticsValues::bytesread); }

TDateTime GetLastSaved() { return ReadField(&TStatisticsValues::lastsaved); }

double OnlinePercentage() {
    std::lock_guard guard(Statistics.lock);
    const TDateTime s = Statistics.started;
    const TDateTime o = Statistics.onlinestarted;
    const TDateTime t = Statistics.totalonline;
    if (s == 0 || o == 0 || t == 0) return 0;
    const TDateTime now = NowLocked();
    const bool regular = t > 0 && s > 0 && o > 0;
    // No time since onlinestarted (or an overflowing figure) leaves the share unknown.
    const double span = now - o;
    const double percent = span == 0 ? 0 : (regular ? (t + (now - s)) / span * 100 : t / span * 100);
    if (span == 0 || !std::isfinite(percent)) {
        DebugTrace(regular ? "Exception on calculating online percentage (1)."
                           : "Exception on calculating online percentage (2).");
        return 0;
    }
    return percent;
}

TStatisticsValues GetStatisticsValues() {
    std::lock_guard guard(Statistics.lock);
    return Statistics;
}

}  // namespace qm
