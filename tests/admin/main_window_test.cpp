/*
 * Drives the main window through the fixture. It starts and stops the server from its button and
 * fails to bind a port that is already held. It saves and restores geometry, header widths and the
 * current page through the window-positions file, and clears statistics through a scripted
 * question. Each test clicks or calls a handler, then runs Tick so the timer-driven labels, status
 * bars, tray hint and log view catch up before they are read.
 */
#include "admin/main_window.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>

#include "admin/drawn_pictures.h"
#include "admin/window_positions.h"
#include "desktop_fixture.h"
#include "platform/ini/ini_file.h"
#include "statistics/statistics.h"

namespace qm::test {
namespace {

using MainWindow = TDesktopTest;

// The log view's plain text, times included. Tests match with endsWith or contains, so the times
// never need to be known.
QString LogText(const Tf_quillmoor& window) { return window.Brix_richedit1->toPlainText(); }

TEST_F(MainWindow, StartAndStopFromTheButton) {
    // Port 0 lets the server take a free port; BoundPort reports which one.
    Open(0);
    Tf_quillmoor& window = *fWindows.Main;
    EXPECT_EQ(window.windowTitle(), "Quillmoor");
    EXPECT_EQ(window.Brix_grbutton2->text(), "Start Server");
    // The status bar, tray and Label6 are read after a tick, because the timer handler refreshes
    // them.
    Tick();
    EXPECT_EQ(window.StatusBar1->text(), "Stopped");
    EXPECT_EQ(window.TrayHint(), "Quillmoor\nSTOPPED\n");
    EXPECT_EQ(window.TrayPictureIndex(), kTrayStopped);
    EXPECT_EQ(window.Label6->text(), "Stopped");

    QTest::mouseClick(window.Brix_grbutton2, Qt::LeftButton);
    // The click starts the server before it returns, so the lifecycle is already active here.
    ASSERT_TRUE(fLifecycle.Active());
    EXPECT_EQ(window.Brix_grbutton2->text(), "Stop Server");
    Tick();
    const QString started = QStringLiteral("> Server started (port: %1, timeout: 120s).").arg(fLifecycle.BoundPort());
    EXPECT_TRUE(LogText(window).contains(started)) << LogText(window).toStdString();
    // mid(2) drops the leading "> " that the view puts between the time and the message.
    EXPECT_EQ(window.StatusBar2->text(), started.mid(2));
    EXPECT_EQ(window.StatusBar1->text(), "Running");
    EXPECT_EQ(window.StatusBar1->palette().color(QPalette::Window), QColor(192, 220, 192));
    EXPECT_EQ(window.TrayHint(), "Quillmoor\nRUNNING, (0 clients\n");
    EXPECT_EQ(window.TrayPictureIndex(), kTrayRunning);
    // While running, Label6 ends with a percentage whose value is not checked.
    EXPECT_TRUE(window.Label6->text().endsWith("%)")) << window.Label6->text().toStdString();

    QTest::mouseClick(window.Brix_grbutton2, Qt::LeftButton);
    EXPECT_FALSE(fLifecycle.Active());
    EXPECT_EQ(window.Brix_grbutton2->text(), "Start Server");
    Tick();
    EXPECT_TRUE(LogText(window).endsWith("> Server stopped.")) << LogText(window).toStdString();
    EXPECT_EQ(window.StatusBar1->text(), "Stopped");
    EXPECT_EQ(window.Label6->text(), "Stopped");
}

TEST_F(MainWindow, APortInUseLeavesTheServerStopped) {
    // Hold a loopback port so that the server cannot bind it.
    const int holder = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(holder, 0);
    // The zeroed port makes bind pick any free loopback port; getsockname then reads which one it
    // took.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(holder, 1), 0);
    socklen_t length = sizeof address;
    ASSERT_EQ(::getsockname(holder, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const int port = ntohs(address.sin_port);

    // Opening on the held port overrides the port in the settings.
    Open(port);
    QTest::mouseClick(fWindows.Main->Brix_grbutton2, Qt::LeftButton);
    Tick();
    ::close(holder);
    EXPECT_FALSE(fLifecycle.Active());
    EXPECT_EQ(fWindows.Main->Brix_grbutton2->text(), "Start Server");
    EXPECT_EQ(fWindows.Main->StatusBar1->text(), "Stopped");
    EXPECT_TRUE(LogText(*fWindows.Main).endsWith(QStringLiteral("> Failed to start server (port: %1).").arg(port)));
}

TEST_F(MainWindow, KeepsItsPlaceWidthsAndPageInTheWindowPositionsFile) {
    Open();
    fWindows.Main->move(40, 30);
    fWindows.Main->resize(700, 420);
    fWindows.Main->HeaderControl1->resizeSection(2, 210);
    fWindows.Main->HeaderControl2->resizeSection(4, 66);
    fWindows.Main->PageControl1->setCurrentIndex(2);
    // Closing writes the positions file under XDG_CONFIG_HOME, which the fixture points at
    // fConfig.
    Close();

    const std::string file = fConfig + "/Quillmoor/WindowPositions.List";
    EXPECT_EQ(WindowPositionsFile(), file);
    const TIniFile ini(file);
    EXPECT_EQ(ini.ReadInteger("main", "width", 0), 700);
    EXPECT_EQ(ini.ReadInteger("main", "height", 0), 420);
    // Section 0 of the first header was never resized, so 90 is the width it already had.
    EXPECT_EQ(ini.ReadInteger("main", "hc1s0w", 0), 90);
    EXPECT_EQ(ini.ReadInteger("main", "hc1s2w", 0), 210);
    EXPECT_EQ(ini.ReadInteger("main", "hc2s4w", 0), 66);
    EXPECT_EQ(ini.ReadInteger("main", "activepage", 0), 2);
    // The user editor gets its own section too, though that window was never shown.
    EXPECT_TRUE(ini.SectionExists("UserEditor"));

    // A second Open over the same config home restores size, widths and page; the position is not
    // compared.
    Open();
    EXPECT_EQ(fWindows.Main->size(), QSize(700, 420));
    EXPECT_EQ(fWindows.Main->HeaderControl1->sectionSize(2), 210);
    EXPECT_EQ(fWindows.Main->HeaderControl2->sectionSize(4), 66);
    EXPECT_EQ(fWindows.Main->PageControl1->currentIndex(), 2);
}

TEST_F(MainWindow, ClearingStatisticsAsksWhetherTheOnlineFiguresGoToo) {
    Open(0);
    // One counted connection and 5000 written bytes give figures to reset.
    CountConnection();
    AddBytesWritten(5000);
    // The queued No answers the question, and Label8 still shows 1 after the tick.
    QueueMessageAnswer(TMessageAnswer::kNo);
    fWindows.Main->ClearStatisticsIncludingOnline1Click();
    const QList<TShownMessage> asked = TakeShownMessages();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].Kind, TMessageKind::kQuestion);
    EXPECT_EQ(asked[0].Text, "Reset Online% statistics too?");
    // The running total is reset whatever the answer.
    EXPECT_EQ(GetBytesWrittenTotal(), 0);
    // The figures since the program started are never reset.
    EXPECT_EQ(GetBytesWrittenSinceStart(), 5000);
    Tick();
    EXPECT_TRUE(LogText(*fWindows.Main).endsWith("> Statistics Reseted."));
    EXPECT_EQ(fWindows.Main->Label8->text(), "1");
}

}  // namespace
}  // namespace qm::test
