/*
 * Tests the update client's single requests against the fixture's test server: the parsing of
 * numbers in replies, the YES status check, reading replies as lines, and the build, date, list
 * and file requests, including where downloads land, their progress and their file dates. Requests
 * take a silent flag; when it is set, failures show only in the return value and nothing is
 * logged.
 */
#include "update/update_client.h"

#include <cmath>

#include "tests/update/update_fixture.h"
#include "update/update_protocol.h"
#include "util/file_system.h"
#include "util/number_text.h"

namespace qm {
namespace {

using ::testing::ElementsAre;

TEST(UpdateProtocol, OnlyPlainDecimalNumbersAreNumbers) {
    struct TRow {
        std::string text;
        bool ok;
        int64_t value;
    };
    // Only an optional minus sign and digits within int64 range parse; a plus sign, spaces, hex,
    // trailing letters or overflow fail, and value ends as 0.
    const TRow rows[] = {
        {"0", true, 0},
        {"1234567", true, 1234567},
        {"-3", true, -3},
        {"9223372036854775807", true, INT64_MAX},
        {"9223372036854775808", false, 0},
        {"", false, 0},
        {"+5", false, 0},
        {" 5", false, 0},
        {"5 ", false, 0},
        {"12abc", false, 0},
        {"0x10", false, 0},
        {"ERR", false, 0},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.text);
        int64_t value = 0;
        EXPECT_EQ(ParseProtocolNumber(row.text, value), row.ok);
        EXPECT_EQ(value, row.value);
    }
    // 2^32 parses as int64, yet ProtocolNumberOr returns the fallback 7 for it, while -12 comes
    // back as is.
    EXPECT_EQ(ProtocolNumberOr("4294967296", 7), 7);
    EXPECT_EQ(ProtocolNumberOr("-12", 7), -12);
}

TEST_F(UpdateTest, YesResponseAcceptsOnlyYes) {
    struct TRow {
        std::string status;
        bool accepted;
        std::string message;
    };
    // YES must match exactly, case and trailing space included. Silent calls log nothing;
    // otherwise each refusal logs its code's message and any other text logs the generic one.
    const TRow rows[] = {
        {"YES", true, ""},
        {"HDR", false, "Header check failed"},
        {"ERR", false, "Error occured while checking update"},
        {"FNF", false, "File was not found on server"},
        {"UCM", false, "Unknown command reply from server"},
        {"Yes", false, "Unknown response from server"},
        {"YES ", false, "Unknown response from server"},
        {"", false, "Unknown response from server"},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.status);
        fView.log.clear();
        EXPECT_EQ(Client().YesResponse(row.status, true), row.accepted);
        EXPECT_TRUE(fView.log.empty());
        EXPECT_EQ(Client().YesResponse(row.status, false), row.accepted);
        if (row.accepted) {
            EXPECT_TRUE(fView.log.empty());
        } else {
            EXPECT_THAT(fView.log, ElementsAre(row.message));
        }
    }
}

TEST_F(UpdateTest, RepliesAreReadAsLines) {
    struct TRow {
        std::string reply;
        bool ok;
        int32_t build;
    };
    // LF ends a line and a CR right before it is dropped; a final line without an end still counts
    // when the server closes. A CR inside the line, a missing build line or a 20,000-digit line
    // reads as build 0 with success, while a reply that never completes YES fails.
    const TRow rows[] = {
        {"YES\r\n61\r\n", true, 61},
        {"YES\n62\n", true, 62},       // LF alone ends a line too
        {"YES\r\n63", true, 63},       // the last line may lack its end when the server closes
        {"YES\r\n6\r4\r\n", true, 0},  // only a CR right before LF is dropped
        {"YES\r\n", true, 0},          // a missing build line reads as empty
        {"YES\r\n" + std::string(20000, '7') + "\r\n", true, 0},  // overlong line
        {"YE", false, 0},
        {"", false, 0},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.reply.substr(0, 20));
        Restart();
        fConfig.readTimeoutMs = 300;
        fServer->SetRawReply(row.reply);
        // Starts at -1 so a successful call that never wrote the build would show.
        int32_t build = -1;
        EXPECT_EQ(Client().RetrieveBuild(kInstaller, build, true), row.ok);
        if (row.ok) {
            EXPECT_EQ(build, row.build);
        }
        EXPECT_TRUE(fView.log.empty());
        ExpectIdle();
    }
}

TEST_F(UpdateTest, SilentRequestsLogNothing) {
    // With the server answering FNF, each request fails, logs nothing and leaves its output
    // untouched: number stays -1 and the list keeps its entry. An empty file name fails too.
    fServer->SetStatus("FNF");
    int32_t number = -1;
    TStringList list{"kept"};
    std::string target;
    EXPECT_FALSE(Client().RetrieveBuild(kInstaller, number, true));
    EXPECT_FALSE(Client().RetrieveDate(kInstaller, number, true));
    EXPECT_FALSE(Client().RetrieveList("*.exe", list, true));
    EXPECT_FALSE(Client().DownloadFile(kInstaller, DataFolder(), target, true, true, 0));
    EXPECT_FALSE(Client().DownloadFile("", DataFolder(), target, true, true, 0));
    EXPECT_EQ(number, -1);
    EXPECT_THAT(list, ElementsAre("kept"));
    EXPECT_TRUE(fView.log.empty());
    ExpectIdle();

    fConfig.updateport = ClosedPort();
    // The client is reset so the closed port applies to the next one; a refused connect is silent
    // as well.
    fClient.reset();
    EXPECT_FALSE(Client().RetrieveBuild(kInstaller, number, true));
    EXPECT_TRUE(fView.log.empty());
}

TEST_F(UpdateTest, DownloadReportsProgressAfterEveryWrite) {
    const std::string content(300000, 'q');
    fServer->SetFile("big.bin", content);
    std::string target;
    ASSERT_TRUE(Client().DownloadFile("big.bin", DataFolder(), target, false, true, 0));
    EXPECT_EQ(target, DataFolder() + "big.bin");
    EXPECT_EQ(ReadFileBytes(target), content);
    ASSERT_FALSE(fView.progress.empty());
    // Every progress step must advance past the previous one and report the full 300,000 maximum
    // with a caption of bytes done of total, and the last step must reach the full size.
    int64_t previous = 0;
    for (const auto& step : fView.progress) {
        EXPECT_GT(step.position, previous);
        EXPECT_EQ(step.maximum, 300000);
        EXPECT_EQ(step.caption, FormatByteSize(step.position) + " of " + FormatByteSize(300000));
        previous = step.position;
    }
    EXPECT_EQ(previous, 300000);
    EXPECT_THAT(fView.log, ElementsAre("Downloading big.bin..", "big.bin completed (" + FormatByteSize(300000) + ")"));
    ExpectIdle();
}

TEST_F(UpdateTest, DownloadPlacesFilesAndDates) {
    fServer->SetFile("notes/readme.txt", "hello");
    TDateTime date = 0;
    ASSERT_TRUE(TryEncodeDateTime(2021, 3, 4, 5, 6, 7, 0, date));
    std::string target;
    // Paths joined: the server's folder comes along and is created.
    ASSERT_TRUE(Client().DownloadFile("notes/readme.txt", DataFolder() + "sub", target, false, false, date));
    EXPECT_EQ(target, DataFolder() + "sub/notes/readme.txt");
    EXPECT_EQ(ReadFileBytes(target), "hello");
    // The given date is set on the written file, within one second expressed as a fraction of a
    // day.
    EXPECT_NEAR(FileDateOf(target), date, 1.0 / kSecondsPerDay);
    // A file standing where the folder should be.
    WriteFileBytes(DataFolder() + "blocked", "x");
    // The server's notes folder is appended to the target folder, and the file standing there
    // makes its creation fail; the message names that full path.
    EXPECT_FALSE(Client().DownloadFile("notes/readme.txt", DataFolder() + "blocked/", target, true, false, 0));
    EXPECT_EQ(fView.log.back(), "Cannot create target folder " + DataFolder() + "blocked/notes/.");
    ExpectIdle();
}

// A symlink planted at the notes target must be replaced by a real file, leaving the file it
// pointed to unchanged.
TEST_F(UpdateTest, DownloadDoesNotFollowALinkPlantedAsTheTarget) {
    WriteFileBytes(DataFolder() + "victim", "precious");
    std::filesystem::create_symlink(DataFolder() + "victim", TempFolder() + kNotes);
    fServer->SetFile(kNotes, "notes");
    std::string target;
    ASSERT_TRUE(Client().DownloadFile(kNotes, TempFolder(), target, true, false, 0));
    EXPECT_FALSE(std::filesystem::is_symlink(target));
    EXPECT_EQ(ReadFileBytes(target), "notes");
    EXPECT_EQ(ReadFileBytes(DataFolder() + "victim"), "precious");
}

TEST_F(UpdateTest, ListKeepsNamesMatchingTheMask) {
    struct TRow {
        std::vector<std::string> reply;
        std::vector<std::string> expected;
    };
    // The first reply line is the count; names are read until that count or an empty line and kept
    // if they match the mask's name part without regard to case, so C.TXT stays and b.exe goes. A
    // count that is not a number gives an empty list, and the list's old entry is dropped in every
    // row.
    const TRow rows[] = {
        {{"4", "a.txt", "b.exe", "C.TXT", "d.txt"}, {"a.txt", "C.TXT", "d.txt"}},
        {{"2", "a.txt", "c.txt", "d.txt"}, {"a.txt", "c.txt"}},  // stops after the count
        {{"5", "a.txt", "", "c.txt"}, {"a.txt"}},                // and at an empty line
        {{"many", "a.txt"}, {}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.reply.front());
        Restart();
        fConfig.readTimeoutMs = 300;
        fServer->SetList(row.reply);
        TStringList list{"old"};
        ASSERT_TRUE(Client().RetrieveList("files/*.txt", list, false));
        EXPECT_EQ(list, row.expected);
        EXPECT_THAT(fView.log, ElementsAre("File list request sent.",
                                           "List of files received (" + std::to_string(row.expected.size()) + ")."));
        // The mask, folder included, goes to the server unchanged.
        EXPECT_THAT(fServer->Requests(), ElementsAre("GETLIST files/*.txt"));
        ExpectIdle();
    }
    // An ERR status fails the listing request and logs the listing failure.
    fServer->SetStatus("ERR");
    TStringList list;
    EXPECT_FALSE(Client().RetrieveList("*.txt", list, false));
    EXPECT_EQ(fView.log.back(), "Failed to retrieve files listing.");
}

TEST_F(UpdateTest, IndividualFileIsFetchedOnlyWhenTheServerHasALaterDay) {
    const std::string folder = DataFolder() + "parts";
    std::filesystem::create_directories(folder);
    WriteFileBytes(folder + "/part.dat", "old");
    // The local day is the whole-day part of the file date; a server day one later triggers a
    // download, while the same day does not.
    const int32_t localDay = static_cast<int32_t>(std::floor(FileDateOf(folder + "/part.dat")));
    struct TRow {
        int32_t serverDay;
        bool fetched;
        std::string last;
    };
    const TRow rows[] = {
        {localDay + 1, true, "Update downloaded to " + folder + "."},
        {localDay, false, "No updates available."},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.serverDay);
        fView.log.clear();
        fServer->SetDate("part.dat", row.serverDay);
        fServer->SetFile("part.dat", "new");
        EXPECT_EQ(Client().UpdateIndividualFile("part.dat", folder, true), row.fetched);
        EXPECT_EQ(fView.log.front(), "Checking updates for part.dat..");
        EXPECT_EQ(fView.log.back(), row.last);
        EXPECT_EQ(ReadFileBytes(folder + "/part.dat"), row.fetched ? "new" : "old");
        // The old content is put back so the next row starts from it.
        WriteFileBytes(folder + "/part.dat", "old");
    }
    // A file the server lacks fails at the date request and logs not-found, then the date failure.
    EXPECT_FALSE(Client().UpdateIndividualFile("absent.dat", folder, true));
    EXPECT_THAT(fView.log, ElementsAre("Checking updates for absent.dat..", "File was not found on server",
                                       "Failed to retrieve date."));
    ExpectIdle();
}

}  // namespace
}  // namespace qm
