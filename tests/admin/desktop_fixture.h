#pragma once

#include <gtest/gtest.h>

#include <QWidget>
#include <functional>
#include <string>

#include "admin/desktop_program.h"
#include "admin/dialog_service.h"
#include "server/server_lifecycle.h"
#include "tests/support/temp_folder.h"

namespace qm::test {

// Runs the event loop until done() holds or timeoutMs passes; the result of
// the last done().
bool WaitFor(const std::function<bool()>& done, int timeoutMs = 5000);

// Runs action on dialog once it shows (as a modal exec does); call before the
// click that opens it. The action must close the dialog.
void WhenShown(QWidget* dialog, std::function<void()> action);

// A POST of the login form to the server on 127.0.0.1:port; the answer's
// bytes, empty when the connection failed. Bounded by time-outs.
std::string PostLogin(int port, const std::string& user, const std::string& password);

// The desktop program's six windows over a fresh data folder and config
// home, with the update check turned off and every message box and chooser
// scripted. The server, when started, listens on 127.0.0.1 and a free port.
class TDesktopTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Creates the windows (the start-up runs); port -1 keeps the settings'
    // port, 0 picks a free one.
    void Open(int port = 0);
    // Destroys the windows (the shutdown runs).
    void Close();
    // One tick of the main window's timer.
    void Tick();
    // The folder's file name with the data folder in front.
    std::string DataFile(const std::string& name) const { return fData + "/" + name; }

    TTempFolder fTemp;  // removed with everything in it, after the windows
    const std::string fRoot = fTemp.Path();
    const std::string fData = fRoot + "/data";      // the data folder
    const std::string fConfig = fRoot + "/config";  // XDG_CONFIG_HOME
    TScopedEnv fConfigEnv{"XDG_CONFIG_HOME", fConfig};
    TServerLifecycle fLifecycle;
    TDesktopWindows fWindows;
};

// A stored account made the way the user editor makes one.
void AddTestAccount(const std::string& user, const std::string& password, const std::string& nick = "");

}  // namespace qm::test
