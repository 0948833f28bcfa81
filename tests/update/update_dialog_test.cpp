/*
 * Drives the update dialog against the fixture's local test server, under one QApplication that a
 * global gtest environment creates before the first test and destroys after the last. One test
 * calls FormActivate directly and then reads the timed log lines, the progress bar and the close
 * button through their object names. The other test only shows the dialog, lets it run a check by
 * itself, answers its message boxes from a queue, and then checks the server's request log and the
 * saved installer file.
 */
#include "admin/update_dialog.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include "admin/dialog_service.h"
#include "tests/update/update_fixture.h"

namespace qm {
namespace {

// Widgets need a QApplication before they can exist. gtest runs SetUp once before the first test
// and TearDown after the last, so every test in the binary shares this single application.
class TQtEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        // QApplication keeps references to argc and argv for as long as it lives, so they are
        // statics rather than locals that would end when SetUp returns.
        static int argc = 1;
        static char name[] = "quillmoor_update_dialog_tests";
        static char* argv[] = {name, nullptr};
        fapp = std::make_unique<QApplication>(argc, argv);
    }
    void TearDown() override { fapp.reset(); }

  private:
    std::unique_ptr<QApplication> fapp;
};

// Registering at namespace scope happens during static initialization, before the tests run; gtest
// takes ownership of the environment.
[[maybe_unused]] ::testing::Environment* const gQt = ::testing::AddGlobalTestEnvironment(new TQtEnvironment);

class UpdateDialogTest : public UpdateTest {
  protected:
    QStringList MemoLines(TF_Update& dialog) {
        // Splits the log memo into its lines and drops the empty ones.
        return dialog.findChild<QPlainTextEdit*>("Brix_memo1")->toPlainText().split('\n', Qt::SkipEmptyParts);
    }
};

TEST_F(UpdateDialogTest, CheckShowsTimedLinesAndTheLastOneAsCaption) {
    // The server reports build 55, which equals the fixture's own build, so the check ends with no
    // update.
    fServer->SetBuildLine("55");
    TF_Update dialog(fConfig, nullptr);
    EXPECT_EQ(dialog.windowTitle(), "Internet Update [02102009]");
    dialog.FormActivate();

    const QStringList lines = MemoLines(dialog);
    ASSERT_EQ(lines.size(), 2);
    // Each log line is a non-blank prefix, then "> ", then the message; the group captures the
    // message.
    const QRegularExpression timed("^\\S.*> (.*)$");
    EXPECT_EQ(timed.match(lines[0]).captured(1), QString("Checking updates on 127.0.0.1:%1..").arg(fServer->Port()));
    EXPECT_EQ(timed.match(lines[1]).captured(1), "No update available (b55).");
    auto* bar = dialog.findChild<QProgressBar*>("Brix_progressbar1");
    // A finished check leaves the bar full, with the last log line as its caption.
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_EQ(bar->text(), "No update available (b55).");
    EXPECT_FALSE(dialog.CheckingUpdates());

    dialog.show();
    QTest::mouseClick(dialog.findChild<QPushButton*>("Brix_grbutton1"), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(UpdateDialogTest, ShowingTheDialogRunsOneFullCheck) {
    // Build 56 is newer than the fixture's 55, so the check offers the installer that SetFile
    // makes available.
    fServer->SetBuildLine("56");
    fServer->SetFile(kInstaller, "installer");
    TF_Update dialog(fConfig, nullptr);
    SetScriptedDialogs(true);
    QueueMessageAnswer(TMessageAnswer::kNo);  // declines to run the installer
    dialog.show();
    QList<TShownMessage> boxes;
    // Showing the dialog starts the check while QTRY spins the event loop; boxes are collected
    // across polls until both have appeared, for at most ten seconds.
    QTRY_VERIFY_WITH_TIMEOUT((boxes += TakeShownMessages()).size() == 2, 10000);
    EXPECT_EQ(boxes[0].Kind, TMessageKind::kQuestion);
    EXPECT_EQ(boxes[0].Text, "Run QuillmoorInstall.exe now?");
    // Declining the question leads to an information box that names the data folder holding the
    // saved installer.
    EXPECT_EQ(boxes[1].Kind, TMessageKind::kInformation);
    EXPECT_EQ(boxes[1].Text, QString::fromStdString("Update saved to\n" + DataFolder()));
    QTRY_VERIFY(!dialog.CheckingUpdates());
    QTest::qWait(200);
    // The requests are one build query followed by two file fetches.
    EXPECT_THAT(Commands(), ::testing::ElementsAre("GETBUILD", "GETFILE", "GETFILE"));
    EXPECT_EQ(ReadFileBytes(DataFolder() + kInstaller), "installer");
    // Restores normal dialogs for any test that runs after this one.
    SetScriptedDialogs(false);
}

}  // namespace
}  // namespace qm
