/*
 * Helpers shared by the desktop tests: they wait on the event loop, script a modal dialog once it
 * appears, post a raw HTTP login and add an account. The fixture gives each test a fresh data
 * folder with the update check off and opens the desktop windows against it. SetUp must run before
 * Open, which hands the lifecycle and folders to CreateDesktopWindows. Close resets the window
 * set, and TearDown calls Close before turning scripted dialogs off, so each test ends with its
 * windows destroyed even when it never closed them.
 */
#include "desktop_fixture.h"

#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "accounts/accounts.h"
#include "accounts/password.h"
#include "admin/main_window.h"
#include "tests/support/loopback.h"

namespace qm::test {

// Polls done between event-loop passes of up to 20 ms each. Once past the limit it asks done one
// last time, so a condition that turned true during the final pass still counts.
bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs) return done();
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

void WhenShown(QWidget* dialog, std::function<void()> action) {
    // The timer is parented to the dialog, so it goes with the dialog. Polling every 10 ms lets
    // the action run inside the modal loop that the opening click starts.
    auto* timer = new QTimer(dialog);
    timer->setInterval(10);
    // The counter is shared by every copy of the lambda. After 500 hidden ticks, about 5 seconds,
    // the timer gives up, and the action runs only if the dialog is visible by then.
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, dialog, [timer, dialog, tries, action = std::move(action)] {
        // The && short-circuits, so tries grows only on ticks where the dialog is still hidden.
        if (!dialog->isVisible() && ++*tries < 500) return;
        timer->stop();
        // deleteLater rather than delete, because this runs inside the timer's own timeout slot.
        timer->deleteLater();
        if (dialog->isVisible()) action();
    });
    timer->start();
}

std::string PostLogin(int port, const std::string& user, const std::string& password) {
    const int fd = ConnectToLoopback(port, 5);
    // A failed connection gives an empty answer, which callers can tell apart from any HTTP reply.
    if (fd < 0) return {};
    std::string answer;
    const std::string body = "username=" + user + "&password=" + password;
    const std::string request =
        "POST / HTTP/1.0\r\nHost: localhost\r\n"
        "Content-Type: application/x-www-form-urlencoded\r\n"
        "Content-Length: " +
        std::to_string(body.size()) + "\r\n\r\n" + body;
    // Reading starts only after a full send; a partial send leaves the answer empty. MSG_NOSIGNAL
    // keeps a peer that has already closed from raising SIGPIPE in the test process.
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        char buffer[4096];
        // At most 1000 reads of 4096 bytes each. The loop ends early when recv reports the close
        // (0) or an error (negative).
        for (int reads = 0; reads < 1000; ++reads) {
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            answer.append(buffer, static_cast<size_t>(n));
        }
    }
    ::close(fd);
    return answer;
}

void AddTestAccount(const std::string& user, const std::string& password, const std::string& nick) {
    TUserData account;
    account.user = user;
    // The password is stored only as its hash, so tests check it with VerifyPassword.
    account.pass = HashPassword(password);
    account.nick = nick;
    // ASSERT_TRUE in a void helper returns only from this helper on failure; the calling test goes
    // on.
    ASSERT_TRUE(AddAccount(account));
}

void TDesktopTest::SetUp() {
    ASSERT_FALSE(fRoot.empty());
    std::filesystem::create_directories(fData);
    std::filesystem::create_directories(fRoot + "/program");
    // No connection to an update server from a test.
    std::ofstream(DataFile("Settings.List")) << "[settings]\ndisableupdatecheck=1\n";
    // Message boxes and choosers now answer from queued values and are recorded for
    // TakeShownMessages. TearDown switches this back off.
    SetScriptedDialogs(true);
}

void TDesktopTest::TearDown() {
    // Close runs first, so the shutdown still sees scripted dialogs.
    Close();
    SetScriptedDialogs(false);
}

void TDesktopTest::Open(int port) {
    TStartupOptions options;
    options.DataFolder = fData;
    options.ProgramFolder = fRoot + "/program";
    options.PortOverride = port;
    options.BindAddress = "127.0.0.1";
    // Start-up runs against fLifecycle, which tests then query for Active and BoundPort.
    fWindows = CreateDesktopWindows(fLifecycle, options);
    ASSERT_TRUE(fWindows.Main->StartedUp());
}

// Assigning an empty set destroys the windows it held, which runs the shutdown. A second call only
// replaces one empty set with another.
void TDesktopTest::Close() { fWindows = TDesktopWindows{}; }

// Calls the timer handler directly, so the test decides when the log, status bars and tray
// refresh.
void TDesktopTest::Tick() { fWindows.Main->Timer_MainTimer(); }

}  // namespace qm::test
