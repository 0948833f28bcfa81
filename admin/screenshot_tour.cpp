/*
 * Drives the running program through every main-window page and every dialog and saves a PNG grab
 * of each into a folder. StartScreenshotTour makes the folder and queues RunTour on the main
 * window. RunTour then alternates steps with Settle, so that timers and repaints run before each
 * grab, and finally closes the main window.
 */
#include "admin/screenshot_tour.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <cstdio>

#include "accounts/accounts.h"
#include "admin/chat_room_editor.h"
#include "admin/chat_room_view.h"
#include "admin/desktop_program.h"
#include "admin/main_window.h"
#include "admin/settings_dialog.h"
#include "admin/update_dialog.h"
#include "admin/user_editor.h"
#include "chat/chat_rooms.h"

namespace qm {
namespace {

// Lets the event loop run for about ms milliseconds (timers included).
void Settle(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 50);
}

void Save(QWidget* window, const QDir& folder, const QString& name) {
    // The 300 ms wait lets pending paints finish. The path of each written file goes to stdout and
    // failures go to stderr; the tour goes on either way.
    Settle(300);
    const QString file = folder.filePath(name + QStringLiteral(".png"));
    if (window->grab().save(file)) {
        std::printf("%s\n", file.toLocal8Bit().constData());
    } else {
        std::fprintf(stderr, "screenshots: could not write %s\n", file.toLocal8Bit().constData());
    }
    std::fflush(stdout);
}

QString FileNamePart(QString caption) {
    // "File Filtering" becomes "file-filtering".
    caption = caption.toLower();
    caption.replace(QLatin1Char(' '), QLatin1Char('-'));
    return caption;
}

void RunTour(TDesktopWindows& windows, const QDir& folder) {
    Tf_quillmoor* main = windows.Main.get();
    main->showNormal();
    main->raise();
    main->activateWindow();
    Settle(500);
    // The server is started only when the button offers to start it; a server that is already
    // running stays as it is.
    if (main->Brix_grbutton2->text() == QStringLiteral("Start Server")) main->Brix_grbutton2Click();
    Settle(2300);  // two ticks: log lines, state and lists
    for (int page = 0; page < main->PageControl1->count(); ++page) {
        main->PageControl1->setCurrentIndex(page);
        // On the second page the first row of Brix_listbox1 is selected, when there is one, so the
        // grab shows a selection.
        if (page == 1 && main->Brix_listbox1->count() > 0) main->Brix_listbox1->setCurrentRow(0);
        Save(main, folder,
             QStringLiteral("main-%1-%2").arg(page + 1).arg(FileNamePart(main->PageControl1->tabText(page))));
    }
    main->PageControl1->setCurrentIndex(0);

    // With no accounts the editor is shown empty instead of being left out.
    if (AccountCount() > 0) {
        windows.UserEditor->LoadAccount(GetAccountByIndex(0));
    } else {
        windows.UserEditor->LoadEmpty();
    }
    windows.UserEditor->show();
    Save(windows.UserEditor, folder, QStringLiteral("user-editor"));
    windows.UserEditor->hide();

    windows.Settings->show();
    for (int tab = 0; tab < windows.Settings->PageControl1->count(); ++tab) {
        windows.Settings->PageControl1->setCurrentIndex(tab);
        Save(windows.Settings, folder,
             QStringLiteral("settings-%1-%2")
                 .arg(tab + 1)
                 .arg(FileNamePart(windows.Settings->PageControl1->tabText(tab))));
    }
    windows.Settings->PageControl1->setCurrentIndex(0);
    windows.Settings->hide();

    std::vector<std::string> rooms;
    ChatRoomsSnapshot(rooms, "||");
    // The room name is the first row's text up to its first "||", or the whole row when there is
    // none; with no rooms the field stays empty.
    windows.RoomEditor->Brix_Edit_RoomName->setText(
        rooms.empty() ? QString() : QString::fromStdString(rooms.front().substr(0, rooms.front().find("||"))));
    windows.RoomEditor->show();
    Save(windows.RoomEditor, folder, QStringLiteral("chat-room-editor"));
    windows.RoomEditor->hide();
    windows.RoomEditor->Brix_Edit_RoomName->clear();

    windows.RoomView->show();
    Settle(1300);  // one refresh of the conversation
    Save(windows.RoomView, folder, QStringLiteral("chat-room-view"));
    windows.RoomView->hide();

    windows.Update->show();
    Save(windows.Update, folder, QStringLiteral("internet-update"));
    windows.Update->hide();

    main->close();
}

}  // namespace

void StartScreenshotTour(TDesktopWindows& windows, const QString& folder) {
    QDir dir(folder);
    // mkpath(".") creates the folder along with any missing parents; if that fails, no tour is
    // queued.
    if (!dir.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "screenshots: cannot make %s\n", folder.toLocal8Bit().constData());
        return;
    }
    // windows is captured by reference and dir by copy. With the main window as context, the tour
    // runs only once the event loop is running, and it is dropped if that window is destroyed
    // first.
    QTimer::singleShot(200, windows.Main.get(), [&windows, dir] { RunTour(windows, dir); });
}

}  // namespace qm
