/*
 * Tests the process-wide statistics module: counters for connections, sessions and bytes, plus
 * on-line time accounting that sums closed on-line periods since an accounting start and reports
 * them as a percentage. Each test gets its own temporary data folder and a clock that returns fNow
 * until the test changes it. The fixture installs that clock before StatisticsInit and removes it
 * after StatisticsDone. The file cases write the key=value statistics file by hand, load it, and
 * check both what was kept and what a save writes back.
 */
#include "statistics/statistics.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_folder.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

// A data folder of its own and a clock that stands still until the test moves it.
class StatisticsTest : public ::testing::Test {
  protected:
    // The clock must be set before StatisticsInit, since init stamps reset and onlinestarted with
    // the current time, 40000 here.
    void SetUp() override {
        SetStatisticsClock([this] { return fNow; });
        StatisticsInit();
    }
    void TearDown() override {
        StatisticsDone();
        // Clearing the clock matters because the lambda captures this, which would dangle once the
        // fixture is destroyed.
        SetStatisticsClock({});
    }

    std::string Folder() const { return fFolder.string(); }
    void WriteStatFile(const std::string& text) const { test::WriteBytes(fTemp / kStatisticsFileName, text); }
    std::string ReadStatFile() const { return test::ReadBytes(fTemp / kStatisticsFileName); }

    // Times are days with fractions of a day, as the dated comment further down reads 41641.8125.
    TDateTime fNow = 40000;
    test::TTempFolder fTemp;
    // Members initialize in declaration order, so this reads the path of fTemp only after the
    // folder has been made.
    const fs::path fFolder = fTemp.Path();
};

// Calling StatisticsInit again at a new time restarts the accounting: reset and onlinestarted take
// 40000.5, and with no closed period the percentage is 0.
TEST_F(StatisticsTest, InitStartsOnlineAccountingAtProgramStart) {
    fNow = 40000.5;
    StatisticsInit();
    const TStatisticsValues v = GetStatisticsValues();
    EXPECT_EQ(v.reset, 40000.5);
    EXPECT_EQ(v.onlinestarted, 40000.5);
    EXPECT_EQ(v.started, 0);
    EXPECT_EQ(v.totalonline, 0);
    EXPECT_EQ(v.lastsaved, 0);
    EXPECT_EQ(OnlinePercentage(), 0);
}

TEST_F(StatisticsTest, OnlineAccountingFollowsStartsAndStops) {
    // Accounting since 40000; on line from 40000 to 40001, off until 40002, on again.
    ServerActiveChanged(true);
    fNow = 40000.5;
    EXPECT_EQ(OnlinePercentage(), 0) << "no closed period yet after a reset with the on-line data";

    fNow = 40001;
    // The save sets lastsaved to 40001. Stopping then closes the period 40000..40001, adding 1 day
    // to totalonline and clearing started and lastsaved.
    ASSERT_TRUE(SaveStatistics(Folder()));
    ServerActiveChanged(false);
    TStatisticsValues v = GetStatisticsValues();
    EXPECT_DOUBLE_EQ(v.totalonline, 1);
    EXPECT_EQ(v.started, 0);
    EXPECT_EQ(v.lastsaved, 0) << "closing a period asks for a save at the next tick";
    fNow = 40001.5;
    EXPECT_EQ(OnlinePercentage(), 0) << "stopped";

    ServerActiveChanged(false);  // a second stop changes nothing
    EXPECT_DOUBLE_EQ(GetStatisticsValues().totalonline, 1);

    // Starting again records started = 40002 and opens a period that the percentage counts up to
    // the current time.
    fNow = 40002;
    ServerActiveChanged(true);
    EXPECT_EQ(GetStatisticsValues().started, 40002);
    fNow = 40003;
    EXPECT_NEAR(OnlinePercentage(), 200.0 / 3, 1e-9);  // (1 + 1) of 3 days
}

// ResetStatistics(false) zeroes the counters and moves reset to now, but keeps totalonline,
// onlinestarted and started. ResetStatistics(true) also restarts the on-line accounting at now,
// with no time and no open period.
TEST_F(StatisticsTest, ResetWithoutOnlineDataKeepsTheAccounting) {
    ServerActiveChanged(true);
    fNow = 40001;
    ServerActiveChanged(false);
    fNow = 40002;
    ServerActiveChanged(true);
    CountConnection();
    AddBytesWritten(500);
    fNow = 40003;
    ResetStatistics(false);

    TStatisticsValues v = GetStatisticsValues();
    EXPECT_EQ(v.connections, 0);
    EXPECT_EQ(v.byteswritten, 0);
    EXPECT_EQ(v.reset, 40003);
    EXPECT_DOUBLE_EQ(v.totalonline, 1);
    EXPECT_EQ(v.onlinestarted, 40000);
    EXPECT_EQ(v.started, 40002);

    ResetStatistics(true);
    v = GetStatisticsValues();
    EXPECT_EQ(v.totalonline, 0);
    EXPECT_EQ(v.onlinestarted, 40003);
    EXPECT_EQ(v.started, 0);
}

// Since-start counters run straight through a reset (3 connections and 1030 bytes across it),
// while the period counters restart (1 connection, 6 bytes). Only StatisticsDone followed by
// StatisticsInit zeroes them.
TEST_F(StatisticsTest, SinceStartCountersSurviveResetsButNotARestart) {
    CountConnection();
    CountConnection();
    AddBytesWritten(1000);
    AddBytesWritten(24);
    EXPECT_EQ(GetConnectionsSinceStart(), 2);
    EXPECT_EQ(GetBytesWrittenSinceStart(), 1024);
    EXPECT_EQ(GetBytesWrittenTotal(), 1024);

    ResetStatistics(true);
    CountConnection();
    AddBytesWritten(6);
    EXPECT_EQ(GetConnectionsSinceStart(), 3);
    EXPECT_EQ(GetBytesWrittenSinceStart(), 1030);
    EXPECT_EQ(GetStatisticsValues().connections, 1);
    EXPECT_EQ(GetBytesWrittenTotal(), 6);

    StatisticsDone();
    StatisticsInit();
    EXPECT_EQ(GetConnectionsSinceStart(), 0);
    EXPECT_EQ(GetBytesWrittenSinceStart(), 0);
}

// The file holds an open period, started 40000.25, with lastsaved 40000.75. Starting the server
// counts that old period only up to its last save, adding 0.5 to totalonline (2 to 2.5). Then
// started becomes now and lastsaved 0. At 40020 the percentage is (2.5 + 10 open days) over the 30
// days since 39990.
TEST_F(StatisticsTest, StartClosesThePeriodLeftOpenAtItsLastSave) {
    WriteStatFile(
        "connections=1\r\nsessions=0\r\nbytesread=0\r\nbyteswritten=0\r\nreset=39000\r\n"
        "started=40000.25\r\ntotalonline=2\r\nonlinestarted=39990\r\nlastsaved=40000.75\r\n");
    ASSERT_TRUE(LoadStatistics(Folder()));
    fNow = 40010;
    ServerActiveChanged(true);
    const TStatisticsValues v = GetStatisticsValues();
    EXPECT_DOUBLE_EQ(v.totalonline, 2.5);
    EXPECT_EQ(v.started, 40010);
    EXPECT_EQ(v.lastsaved, 0);
    EXPECT_EQ(v.onlinestarted, 39990);
    fNow = 40020;
    EXPECT_NEAR(OnlinePercentage(), (2.5 + 10) / 30 * 100, 1e-9);
}

// With onlinestarted 0 in the file there is no accounting start. Starting the server begins it
// now: onlinestarted and started take 40010, and totalonline drops from 5 to 0.
TEST_F(StatisticsTest, StartWithoutOnlineStartBeginsTheAccountingThen) {
    WriteStatFile(
        "connections=1\r\nsessions=0\r\nbytesread=0\r\nbyteswritten=0\r\nreset=39000\r\n"
        "started=0\r\ntotalonline=5\r\nonlinestarted=0\r\nlastsaved=39500\r\n");
    ASSERT_TRUE(LoadStatistics(Folder()));
    fNow = 40010;
    ServerActiveChanged(true);
    const TStatisticsValues v = GetStatisticsValues();
    EXPECT_EQ(v.onlinestarted, 40010);
    EXPECT_EQ(v.totalonline, 0);
    EXPECT_EQ(v.started, 40010);
    EXPECT_EQ(v.lastsaved, 39500) << "no open period was closed";
}

TEST_F(StatisticsTest, OpenPeriodWithoutASaveAfterItAddsNothing) {
    // lastsaved missing: the load stops there and lastsaved stays 0, before the period's start.
    WriteStatFile(
        "connections=1\r\nsessions=0\r\nbytesread=0\r\nbyteswritten=0\r\nreset=39000\r\n"
        "started=40000\r\ntotalonline=2\r\nonlinestarted=39990\r\n");
    EXPECT_FALSE(LoadStatistics(Folder()));
    fNow = 40010;
    ServerActiveChanged(true);
    EXPECT_DOUBLE_EQ(GetStatisticsValues().totalonline, 2);
    fNow = 40020;
    // (2 closed days + 10 open days since 40010) / 30 days since 39990 * 100 = 40.
    EXPECT_NEAR(OnlinePercentage(), (2.0 + 10) / 30 * 100, 1e-9);
}

// When now equals onlinestarted no time has passed, and the percentage is 0 even though
// totalonline is 1.
TEST_F(StatisticsTest, PercentageIsZeroWhenNoTimeHasPassedSinceTheAccountingBegan) {
    WriteStatFile(
        "connections=0\r\nsessions=0\r\nbytesread=0\r\nbyteswritten=0\r\nreset=40000\r\n"
        "started=40000\r\ntotalonline=1\r\nonlinestarted=40000\r\nlastsaved=40000\r\n");
    ASSERT_TRUE(LoadStatistics(Folder()));
    fNow = 40000;
    EXPECT_EQ(OnlinePercentage(), 0);
}

// The save writes all nine keys in a fixed order, each line ending in CR LF, with dates in the
// shortest general float form. Only lastsaved changes, to the save time. The since-start counters
// are not taken from the file, so bytes read since start stays 0.
TEST_F(StatisticsTest, SaveWritesTheNineLinesAndLoadReadsThemBack) {
    WriteStatFile(
        "connections=152\r\nsessions=3\r\nbytesread=9\r\nbyteswritten=73400320\r\nreset=41641.5\r\n"
        "started=0\r\ntotalonline=0.75\r\nonlinestarted=41640.25\r\nlastsaved=1\r\n");
    ASSERT_TRUE(LoadStatistics(Folder()));
    EXPECT_EQ(GetBytesReadTotal(), 9);
    EXPECT_EQ(GetBytesWrittenTotal(), 73400320);
    EXPECT_EQ(GetBytesReadSinceStart(), 0);
    EXPECT_EQ(GetLastSaved(), 1);

    fNow = 41641.8125;  // 2 January 2014, 19:30
    ASSERT_TRUE(SaveStatistics(Folder()));
    EXPECT_EQ(GetLastSaved(), 41641.8125);
    EXPECT_EQ(ReadStatFile(),
              "connections=152\r\nsessions=3\r\nbytesread=9\r\nbyteswritten=73400320\r\nreset=41641.5\r\n"
              "started=0\r\ntotalonline=0.75\r\nonlinestarted=41640.25\r\nlastsaved=41641.8125\r\n");

    // StatisticsInit resets the values held in memory, so the checks below rest on the reload
    // alone.
    StatisticsInit();
    ASSERT_TRUE(LoadStatistics(Folder()));
    const TStatisticsValues v = GetStatisticsValues();
    EXPECT_EQ(v.connections, 152);
    EXPECT_EQ(v.sessions, 3);
    EXPECT_EQ(v.bytesread, 9);
    EXPECT_EQ(v.reset, 41641.5);
    EXPECT_EQ(v.totalonline, 0.75);
    EXPECT_EQ(v.onlinestarted, 41640.25);
    EXPECT_EQ(v.lastsaved, 41641.8125);
}

TEST_F(StatisticsTest, CountersFromTheFileNearTheLargestNumberStopThereWhenCounting) {
    // A damaged or hand-edited file may hold counters at the top of their range.
    WriteStatFile(
        "connections=9223372036854775807\r\nsessions=0\r\nbytesread=0\r\nbyteswritten=9223372036854775000\r\n"
        "reset=1\r\nstarted=0\r\ntotalonline=0\r\nonlinestarted=1\r\nlastsaved=1\r\n");
    ASSERT_TRUE(LoadStatistics(Folder()));
    // Counting past INT64_MAX stops there. connections stays at INT64_MAX, 9223372036854775000 +
    // 1000 stops at INT64_MAX, and adding INT64_MAX to the since-start byte count of 1000 stops
    // there too. connectionssincestart counts from its own 0.
    CountConnection();
    AddBytesWritten(1000);
    AddBytesWritten(INT64_MAX);
    const TStatisticsValues v = GetStatisticsValues();
    EXPECT_EQ(v.connections, INT64_MAX);
    EXPECT_EQ(v.byteswritten, INT64_MAX);
    EXPECT_EQ(v.connectionssincestart, 1);
    EXPECT_EQ(v.byteswrittensincestart, INT64_MAX);
    ASSERT_TRUE(SaveStatistics(Folder()));
    // The saturated value is also what the save writes.
    EXPECT_NE(ReadStatFile().find("\nbyteswritten=9223372036854775807\r\n"), std::string::npos);
}

TEST_F(StatisticsTest, LoadFindsKeysIgnoringCaseInAnyOrderFirstOneCounting) {
    // Mixed line ends, no final line end, a line without "=", duplicates and keys out of order.
    WriteStatFile(
        "LASTSAVED=5\nnote without equals sign\nConnections=11\nconnections=99\r\nsessions=1\nbytesread=2\n"
        "byteswritten=3\nreset=4\rstarted=0\rtotalonline=0.5\nonlinestarted=1");
    // Keys match without regard to case and the first occurrence wins (Connections=11 over
    // connections=99). A line without "=" is skipped, and CR, LF and CR LF each end a line. The
    // load returns true because every key is found, whatever order the lines come in.
    EXPECT_TRUE(LoadStatistics(Folder()));
    const TStatisticsValues v = GetStatisticsValues();
    EXPECT_EQ(v.connections, 11);
    EXPECT_EQ(v.sessions, 1);
    EXPECT_EQ(v.bytesread, 2);
    EXPECT_EQ(v.byteswritten, 3);
    EXPECT_EQ(v.reset, 4);
    EXPECT_EQ(v.totalonline, 0.5);
    EXPECT_EQ(v.onlinestarted, 1);
    EXPECT_EQ(v.lastsaved, 5);
}

// The load looks the keys up one by one in the file's fixed order: connections, sessions,
// bytesread, byteswritten, reset, started, totalonline, onlinestarted, lastsaved. It stops at the
// first key that is missing, empty, negative or unparsable and returns false. Keys before it keep
// their loaded values; keys after it keep what init set, even when present, as totalonline=1 after
// the bad reset shows.
TEST_F(StatisticsTest, BadValueEndsTheLoadKeepingWhatWasReadBeforeIt) {
    struct Row {
        const char* name;
        const char* file;
        int64_t connections;
        int64_t byteswritten;
        TDateTime reset;
        TDateTime totalonline;
    };
    // Before the load: connections 0, byteswritten 0, reset 40000, totalonline 0.
    const Row rows[] = {
        {"non-numeric first counter", "connections=abc\nsessions=1\nbyteswritten=5\n", 0, 0, 40000, 0},
        {"negative counter", "connections=4\nsessions=1\nbytesread=-2\nbyteswritten=5\n", 4, 0, 40000, 0},
        {"empty value", "connections=4\nsessions=1\nbytesread=0\nbyteswritten=\n", 4, 0, 40000, 0},
        {"counter missing", "connections=4\nbytesread=0\nbyteswritten=5\n", 4, 0, 40000, 0},
        {"unparsable date", "connections=4\nsessions=1\nbytesread=0\nbyteswritten=5\nreset=2014-01-02\ntotalonline=1\n",
         4, 5, 40000, 0},
        {"lastsaved missing",
         "connections=4\nsessions=1\nbytesread=0\nbyteswritten=5\nreset=41000\nstarted=0\ntotalonline=1.5\n"
         "onlinestarted=40500\n",
         4, 5, 41000, 1.5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from fresh init values, so one row's partial load cannot leak into the
        // next.
        StatisticsInit();
        WriteStatFile(row.file);
        EXPECT_FALSE(LoadStatistics(Folder()));
        const TStatisticsValues v = GetStatisticsValues();
        EXPECT_EQ(v.connections, row.connections);
        EXPECT_EQ(v.byteswritten, row.byteswritten);
        EXPECT_EQ(v.reset, row.reset);
        EXPECT_EQ(v.totalonline, row.totalonline);
    }
}

// A missing file, whether the folder exists or not, makes the load return false and keeps the
// counted connection and the init-time accounting start.
TEST_F(StatisticsTest, MissingFileChangesNothing) {
    CountConnection();
    EXPECT_FALSE(LoadStatistics(Folder()));
    EXPECT_FALSE(LoadStatistics((fFolder / "absent").string()));
    const TStatisticsValues v = GetStatisticsValues();
    EXPECT_EQ(v.connections, 1);
    EXPECT_EQ(v.onlinestarted, 40000);
}

// sessions keeps only the low 32 bits of the loaded number as a signed value. So 2147483648 gives
// INT32_MIN, 4294967303 (2^32 + 7) gives 7, and INT64_MAX gives -1. The save writes that signed
// figure, and a negative sessions value loads again, unlike the negative bytesread refused above.
TEST_F(StatisticsTest, SessionsKeepsTheLow32BitsOfTheFileValue) {
    struct Row {
        const char* text;
        int32_t expected;
    };
    const Row rows[] = {
        {"2147483647", 2147483647}, {"2147483648", -2147483647 - 1}, {"4294967295", -1},
        {"4294967303", 7},          {"9223372036854775807", -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        WriteStatFile(
            std::string("connections=0\nsessions=") + row.text +
            "\nbytesread=0\nbyteswritten=0\nreset=1\nstarted=0\ntotalonline=0\nonlinestarted=1\nlastsaved=1\n");
        ASSERT_TRUE(LoadStatistics(Folder()));
        EXPECT_EQ(GetStatisticsValues().sessions, row.expected);
        ASSERT_TRUE(SaveStatistics(Folder()));
        EXPECT_NE(ReadStatFile().find("sessions=" + std::to_string(row.expected) + "\r\n"), std::string::npos);
        // The file just written, negative figure and all, loads whole again.
        EXPECT_TRUE(LoadStatistics(Folder()));
        EXPECT_EQ(GetStatisticsValues().sessions, row.expected);
    }
}

// A failed save, whether the folder is missing or a directory sits at the file's path, returns
// false and leaves lastsaved at 40001. The blocking directory stays in place, and the next save to
// the real folder succeeds and records 40002.
TEST_F(StatisticsTest, FailedSaveKeepsLastSavedSoTheNextTickRetries) {
    fNow = 40001;
    ASSERT_TRUE(SaveStatistics(Folder()));

    fNow = 40002;
    EXPECT_FALSE(SaveStatistics((fFolder / "no" / "such" / "folder").string()));
    EXPECT_EQ(GetLastSaved(), 40001);
    // A folder standing where the file should be cannot be replaced.
    fs::create_directories(fFolder / "blocked" / kStatisticsFileName);
    EXPECT_FALSE(SaveStatistics((fFolder / "blocked").string()));
    EXPECT_EQ(GetLastSaved(), 40001);
    EXPECT_TRUE(fs::is_directory(fFolder / "blocked" / kStatisticsFileName));

    EXPECT_TRUE(SaveStatistics(Folder()));
    EXPECT_EQ(GetLastSaved(), 40002);
}

// Four threads count while the main thread saves and reads the percentage; the totals must come
// out exact, 8000 connections and 24000 bytes.
TEST_F(StatisticsTest, CountingFromManyThreadsLosesNothing) {
    constexpr int kThreads = 4;
    constexpr int kRounds = 2000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < kRounds; ++i) {
                CountConnection();
                AddBytesWritten(3);
            }
        });
    }
    // Saves and percentage reads run while the counting threads are still working, so all of them
    // touch the shared state at once.
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(SaveStatistics(Folder()));
        (void)OnlinePercentage();
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(GetConnectionsSinceStart(), kThreads * kRounds);
    EXPECT_EQ(GetBytesWrittenTotal(), 3 * kThreads * kRounds);
}

}  // namespace
}  // namespace qm
