/*
 * Runs the whole update check against the fixture's local test server. The client sends GETBUILD,
 * treats builds above 55 as newer, then fetches change notes and the installer with GETFILE,
 * checks the installer's signature and, depending on fConfig, asks through the fake view whether
 * to run it. fView records log lines, progress, questions, information messages, started programs
 * and quit requests, while fServer is scripted per case and records the commands it got. Table
 * rows call Restart before scripting the server afresh.
 */
#include "settings/settings.h"
#include "tests/update/update_fixture.h"
#include "update/startup_check.h"
#include "util/number_text.h"

namespace qm {
namespace {

using ::testing::ElementsAre;

TEST_F(UpdateTest, BuildNotNewerThanOwnDownloadsNothing) {
    // 55 and the older 54 are not newer; text that is not a number, or an empty line, reads as
    // build 0 without an error, so no row downloads anything and only GETBUILD is sent.
    struct TRow {
        std::string buildLine;
        std::string expected;
    };
    const TRow rows[] = {
        {"55", "No update available (b55)."},
        {"54", "No update available (b54)."},
        {"5x", "No update available (b0)."},  // not a number: no failure, never newer
        {"", "No update available (b0)."},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.buildLine);
        Restart();
        fServer->SetBuildLine(row.buildLine);
        fServer->SetFile(kInstaller, "installer");
        Client().RunDialogCheck();
        // The first line names the server address and port, the second gives the verdict with the
        // build that was read.
        EXPECT_THAT(fView.log, ElementsAre("Checking updates on 127.0.0.1:" + std::to_string(fServer->Port()) + "..",
                                           row.expected));
        EXPECT_THAT(Commands(), ElementsAre("GETBUILD"));
        EXPECT_FALSE(std::filesystem::exists(DataFolder() + kInstaller));
        // Progress ends at its maximum even when nothing was downloaded.
        ASSERT_FALSE(fView.progress.empty());
        EXPECT_EQ(fView.progress.back().position, fView.progress.back().maximum);
        ExpectIdle();
    }
}

TEST_F(UpdateTest, RefusedOrMissingBuildAnswerEndsTheCheck) {
    struct TRow {
        std::string status;  // "silent": the server never answers
        std::string expected;
    };
    // Each known status code has its own message; any other text, and a server that never answers,
    // counts as an unknown response. Every row logs the connect line, that message and then the
    // build failure.
    const TRow rows[] = {
        {"HDR", "Header check failed"},
        {"ERR", "Error occured while checking update"},
        {"FNF", "File was not found on server"},
        {"UCM", "Unknown command reply from server"},
        {"yes", "Unknown response from server"},
        {"MAYBE", "Unknown response from server"},
        {"silent", "Unknown response from server"},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.status);
        Restart();
        // A short read timeout keeps the silent row from waiting long for an answer that never
        // comes.
        fConfig.readTimeoutMs = 300;
        if (row.status == "silent") {
            fServer->SetSilent(true);
        } else {
            fServer->SetStatus(row.status);
        }
        EXPECT_FALSE(Client().UpdateAvailable());
        ASSERT_EQ(fView.log.size(), 3u);
        EXPECT_EQ(fView.log[1], row.expected);
        EXPECT_EQ(fView.log[2], "Failed to retrieve build number.");
        ExpectIdle();
    }
}

TEST_F(UpdateTest, UnreachableServerSaysSo) {
    // A port with nothing listening makes the connection fail before any status is read.
    fConfig.updateport = ClosedPort();
    ASSERT_NE(fConfig.updateport, 0);
    EXPECT_FALSE(Client().UpdateAvailable());
    EXPECT_THAT(fView.log, ElementsAre(::testing::StartsWith("Checking updates on"), "Failed to connect.",
                                       "Failed to retrieve build number."));
    // A failed connect does not leave a check marked as running.
    EXPECT_FALSE(Client().CheckingUpdates());
}

TEST_F(UpdateTest, SilentCheckFindsNewerBuildWithoutDownloading) {
    // UpdateAvailable stops after the build: the newer build is logged, but notes and installer
    // are never requested and nothing is shown.
    fServer->SetBuildLine("56");
    fServer->SetFile(kInstaller, "installer");
    fServer->SetFile(kNotes, "one\ntwo\n");
    EXPECT_TRUE(Client().UpdateAvailable());
    EXPECT_TRUE(fView.Logged("Update available (b56)."));
    EXPECT_THAT(Commands(), ElementsAre("GETBUILD"));
    EXPECT_TRUE(fView.information.empty());
    ExpectIdle();
}

TEST_F(UpdateTest, StartupCheckHonoursTheSetting) {
    // With disableupdatecheck set, StartupUpdateCheck returns false, connects nowhere and logs
    // nothing; otherwise it returns true after one connection.
    for (const bool disabled : {true, false}) {
        SCOPED_TRACE(disabled);
        Restart();
        InitSettings();
        WriteSetting(&TSettings::disableupdatecheck, disabled);
        fServer->SetBuildLine("56");
        EXPECT_EQ(StartupUpdateCheck(Client()), !disabled);
        // Waits until the server has seen every connection close before they are counted.
        EXPECT_TRUE(fServer->WaitAllClosed());
        EXPECT_EQ(fServer->Connections(), disabled ? 0 : 1);
        EXPECT_EQ(fView.log.empty(), disabled);
        DoneSettings();
    }
}

TEST_F(UpdateTest, ChangeNotesAreShownOnlyWhenLongerThanOneLine) {
    // Notes of one line are not shown; longer notes are shown with CRLF turned into LF and the
    // last line end dropped. Both rows fetch notes and installer with two GETFILEs and leave no
    // notes file in the temp folder afterwards.
    struct TRow {
        std::string notes;
        bool shown;
    };
    const TRow rows[] = {
        {"Fixed uploads\r\n", false},
        {"Build 56\r\nFixed uploads\r\nFaster listings\r\n", true},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.notes);
        Restart();
        fServer->SetBuildLine("56");
        fServer->SetFile(kNotes, row.notes);
        fServer->SetFile(kInstaller, "installer");
        // Declining the run question leaves the message saying where the update was saved as the
        // only other information.
        fView.answer = false;
        Client().RunDialogCheck();
        EXPECT_THAT(Commands(), ElementsAre("GETBUILD", "GETFILE", "GETFILE"));
        EXPECT_EQ(fView.Logged("Change notes downloaded."), row.shown);
        if (row.shown) {
            ASSERT_EQ(fView.information.size(), 2u);
            EXPECT_EQ(fView.information[0], "Build 56\nFixed uploads\nFaster listings");
        } else {
            EXPECT_EQ(fView.information.size(), 1u);  // only where the update was saved
        }
        EXPECT_FALSE(std::filesystem::exists(TempFolder() + kNotes));
        ExpectIdle();
    }
}

TEST_F(UpdateTest, MissingChangeNotesDoNotStopTheCheck) {
    // The server has no notes file, yet the installer is still downloaded.
    fServer->SetBuildLine("56");
    fServer->SetFile(kInstaller, "installer");
    fView.answer = false;
    Client().RunDialogCheck();
    EXPECT_TRUE(fView.Logged("Update Downloaded."));
    EXPECT_FALSE(fView.Logged("File was not found on server"));  // the notes are fetched silently
    ExpectIdle();
}

TEST_F(UpdateTest, DeclinedInstallerStaysInTheDataFolder) {
    // The older file is longer than the new one, so the check below also shows the file is
    // truncated rather than partly overwritten.
    WriteFileBytes(DataFolder() + kInstaller, "an older installer that is longer");
    fServer->SetBuildLine("60");
    fServer->SetFile(kInstaller, "new installer");
    fView.answer = false;
    Client().RunDialogCheck();
    EXPECT_THAT(fView.questions, ElementsAre("Run QuillmoorInstall.exe now?"));
    EXPECT_EQ(ReadFileBytes(DataFolder() + kInstaller), "new installer");
    EXPECT_TRUE(fView.Logged("Update Downloaded."));
    EXPECT_TRUE(fView.Logged("Update saved to " + DataFolder()));
    // The information message splits text and folder with a CR, while the log line uses a space.
    EXPECT_THAT(fView.information, ElementsAre("Update saved to\r" + DataFolder()));
    EXPECT_TRUE(fView.started.empty());
    EXPECT_EQ(fView.quits, 0);
    ExpectIdle();
}

TEST_F(UpdateTest, AnnouncedSizeZeroMakesAnEmptyInstaller) {
    // An announced size of 0 is valid: the download completes at once and leaves an empty
    // installer.
    fServer->SetBuildLine("56");
    fServer->SetFile(kInstaller, "");
    fView.answer = false;
    Client().RunDialogCheck();
    EXPECT_TRUE(fView.Logged("QuillmoorInstall.exe completed (" + FormatByteSize(0) + ")"));
    EXPECT_TRUE(fView.Logged("Update Downloaded."));
    EXPECT_TRUE(std::filesystem::exists(DataFolder() + kInstaller));
    EXPECT_EQ(std::filesystem::file_size(DataFolder() + kInstaller), 0u);
    ExpectIdle();
}

TEST_F(UpdateTest, BrokenInstallerDownloadStartsNothing) {
    struct TRow {
        std::string name;
        std::function<void(TUpdateTestServer&)> misbehave;
        std::string expected;
    };
    const std::string content(5000, 'i');
    // Each row spoils one step of a 5000-byte download. Size lines that are not plain decimals,
    // are negative or overflow fail before any data; a connection that closes early or stalls past
    // the 300 ms timeout, or a size of 6000 when 5000 bytes come, fails during the transfer. No
    // row asks a question or starts anything.
    const TRow rows[] = {
        {"size ERR", [](TUpdateTestServer& s) { s.SetSizeLine(kInstaller, "ERR"); },
         "Failed to read QuillmoorInstall.exe filesize"},
        {"empty size", [](TUpdateTestServer& s) { s.SetSizeLine(kInstaller, ""); },
         "Failed to read QuillmoorInstall.exe filesize"},
        {"size not a number", [](TUpdateTestServer& s) { s.SetSizeLine(kInstaller, "12abc"); },
         "Failed to read QuillmoorInstall.exe filesize"},
        {"negative size", [](TUpdateTestServer& s) { s.SetSizeLine(kInstaller, "-5"); },
         "Failed to read QuillmoorInstall.exe filesize"},
        {"absurd size", [](TUpdateTestServer& s) { s.SetSizeLine(kInstaller, "99999999999999999999999"); },
         "Failed to read QuillmoorInstall.exe filesize"},
        {"closes early", [](TUpdateTestServer& s) { s.SetShortFile(kInstaller, 1000, false); },
         "Error downloading QuillmoorInstall.exe"},
        {"stalls", [](TUpdateTestServer& s) { s.SetShortFile(kInstaller, 1000, true); },
         "Error downloading QuillmoorInstall.exe"},
        {"more announced", [](TUpdateTestServer& s) { s.SetSizeLine(kInstaller, "6000"); },
         "Error downloading QuillmoorInstall.exe"},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.name);
        Restart();
        fConfig.readTimeoutMs = 300;
        fServer->SetBuildLine("56");
        fServer->SetFile(kInstaller, content);
        row.misbehave(*fServer);
        Client().RunDialogCheck();
        EXPECT_TRUE(fView.Logged(row.expected));
        // In every row the overall failure is the last log line.
        EXPECT_EQ(fView.log.back(), "Failed to download update.");
        EXPECT_FALSE(fView.Logged("Update Downloaded."));
        EXPECT_TRUE(fView.questions.empty());
        EXPECT_TRUE(fView.started.empty());
        ExpectIdle();
    }
}

TEST_F(UpdateTest, MissingInstallerIsReported) {
    // With no installer on the server, the connect line and the newer-build line are followed by
    // the not-found status, the file failure and the overall failure.
    fServer->SetBuildLine("56");
    Client().RunDialogCheck();
    EXPECT_THAT(std::vector<std::string>(fView.log.begin() + 2, fView.log.end()),
                ElementsAre("File was not found on server", "Failed to download QuillmoorInstall.exe",
                            "Failed to download update."));
    ExpectIdle();
}

TEST_F(UpdateTest, InstallerRunsOnlyWithTheSignatureOfThePublisher) {
    const TTestKeys keys;
    const TTestKeys otherKeys;
    const std::string installer = "#!/bin/sh\necho installing\n";
    struct TRow {
        std::string name;
        std::string publisherKey;
        std::string served;     // the installer the server sends
        std::string signature;  // "" = none on the server
        std::string expected;
    };
    // Only a verified signature starts the installer and asks the program to quit; every other
    // verdict has its own log line, starts nothing and leaves the update saved in the data folder.
    // A missing key, a key that does not decode, an unsigned installer, tampered bytes and another
    // publisher's signature are each reported apart.
    const TRow rows[] = {
        {"signed", keys.PublicHex(), installer, keys.Sign(installer),
         "The signature of QuillmoorInstall.exe is verified."},
        {"signed, base64 key", keys.PublicBase64(sodium_base64_VARIANT_ORIGINAL), installer, keys.Sign(installer),
         "The signature of QuillmoorInstall.exe is verified."},
        {"tampered", keys.PublicHex(), installer + "echo extra\n", keys.Sign(installer),
         "The signature of QuillmoorInstall.exe does not verify; it was not started."},
        {"other publisher", keys.PublicHex(), installer, otherKeys.Sign(installer),
         "The signature of QuillmoorInstall.exe does not verify; it was not started."},
        {"unsigned", keys.PublicHex(), installer, "", "QuillmoorInstall.exe is not signed; it was not started."},
        {"no key set", "", installer, keys.Sign(installer),
         "No publisher key is set, so QuillmoorInstall.exe cannot be verified; it was not started."},
        {"key not a key", "not-a-key", installer, keys.Sign(installer),
         "The publisher key is not a valid key; QuillmoorInstall.exe was not started."},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.name);
        Restart();
        fConfig.publisherkey = row.publisherKey;
        fServer->SetBuildLine("56");
        fServer->SetFile(kInstaller, row.served);
        // An empty signature cell puts no .sig file on the server, which gives the unsigned row.
        if (!row.signature.empty()) fServer->SetFile(std::string(kInstaller) + ".sig", row.signature);
        Client().RunDialogCheck();
        EXPECT_TRUE(fView.Logged(row.expected));
        const bool verified = row.expected.find("is verified") != std::string::npos;
        if (verified) {
            EXPECT_THAT(fView.started, ElementsAre(DataFolder() + kInstaller));
            EXPECT_EQ(fView.quits, 1);
            EXPECT_TRUE(fView.information.empty());
        } else {
            EXPECT_TRUE(fView.started.empty());
            EXPECT_EQ(fView.quits, 0);
            EXPECT_TRUE(fView.Logged("Update saved to " + DataFolder()));
        }
        // In every row no .sig file is left in the data folder.
        EXPECT_FALSE(std::filesystem::exists(DataFolder() + kInstaller + ".sig"));
        ExpectIdle();
    }
}

TEST_F(UpdateTest, InstallerRunsWithoutQuestionWhenNoConfirmationIsWanted) {
    const TTestKeys keys;
    // With runconfirmation off, a verified installer starts without a question.
    fConfig.runconfirmation = false;
    fConfig.publisherkey = keys.PublicHex();
    fServer->SetBuildLine("56");
    fServer->SetFile(kInstaller, "setup");
    fServer->SetFile(std::string(kInstaller) + ".sig", keys.Sign("setup"));
    Client().RunDialogCheck();
    EXPECT_TRUE(fView.questions.empty());
    EXPECT_EQ(fView.started.size(), 1u);

    Restart();
    // With runinstaller off, nothing is asked or started and the update is only saved, with no
    // signature on the server needed for that.
    fConfig.runinstaller = false;
    fServer->SetBuildLine("56");
    fServer->SetFile(kInstaller, "setup");
    Client().RunDialogCheck();
    EXPECT_TRUE(fView.questions.empty());
    EXPECT_TRUE(fView.started.empty());
    EXPECT_TRUE(fView.Logged("Update saved to " + DataFolder()));
}

}  // namespace
}  // namespace qm
