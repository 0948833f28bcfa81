/*
 * Runs the desktop administration program. Help and version are answered before any display is
 * opened; the other arguments become start-up options. A lock lets only one program use a data
 * folder at a time and is held until the function returns. The main window and its five dialogs
 * are then created, with an optional screenshot tour, and the event loop runs until the main
 * window closes. The exit code is 0 after help or version, 2 for bad arguments, 1 when the data
 * folder cannot be used, and otherwise the event loop's result.
 */
#include "admin/desktop_program.h"

#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "admin/chat_room_editor.h"
#include "admin/chat_room_view.h"
#include "admin/drawn_pictures.h"
#include "admin/main_window.h"
#include "admin/screenshot_tour.h"
#include "admin/settings_dialog.h"
#include "admin/update_dialog.h"
#include "admin/user_editor.h"
#include "server/data_folder_lock.h"
#include "util/special_folders.h"

namespace qm {
namespace {

constexpr const char* kUsage =
    "Usage: quillmoor [--data-dir DIR] [--port N] [--start]\n"
    "       quillmoor --help | --version\n"
    "\n"
    "The desktop administration program of the Quillmoor file-sharing server.\n"
    "  --data-dir DIR  keep settings, accounts and statistics in DIR\n"
    "                  (else $QUILLMOOR_DATA_DIR, else the user's data folder)\n"
    "  --port N        serve on port N for this run only (never saved)\n"
    "  --start         start the server at once\n";

// Errors that reach the main loop are dropped: a failed handler must not end
// the program that runs the server.
class TQuillmoorApplication : public QApplication {
  public:
    using QApplication::QApplication;
    // Returning false reports the event as unhandled, and the exception goes no further.
    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (...) {
            return false;
        }
    }
};

enum class TDesktopCommand { kRun, kUsageError };

TDesktopCommand ParseArguments(const QStringList& arguments, TStartupOptions& options) {
    // Starts at 1 to skip the program name. Both "--port 8080" and "--port=8080" are accepted, and
    // likewise for --data-dir; any other argument, or a flag with no value after it, is a usage
    // error.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        QString value;
        if (argument == QLatin1String("--start")) {
            options.StartServer = true;
            continue;
        }
        if ((argument == QLatin1String("--data-dir") || argument == QLatin1String("--port")) &&
            i + 1 < arguments.size()) {
            value = arguments[++i];
        } else if (argument.startsWith(QLatin1String("--data-dir=")) || argument.startsWith(QLatin1String("--port="))) {
            value = argument.mid(argument.indexOf(QLatin1Char('=')) + 1);
        } else {
            return TDesktopCommand::kUsageError;
        }
        // The prefix tells the two flags apart: an argument that got this far and starts with
        // --data-dir is the folder flag, and the rest are --port.
        if (argument.startsWith(QLatin1String("--data-dir"))) {
            options.DataFolder = value.toStdString();
            // An empty folder, as from "--data-dir=", is refused.
            if (options.DataFolder.empty()) return TDesktopCommand::kUsageError;
        } else {
            bool isNumber = false;
            const int port = value.toInt(&isNumber);
            // E.g. "--port=80x" and "--port 70000" fail here, while "0" passes the range check.
            if (!isNumber || port < 0 || port > 65535) return TDesktopCommand::kUsageError;
            options.PortOverride = port;
        }
    }
    return TDesktopCommand::kRun;
}

}  // namespace

TDesktopWindows CreateDesktopWindows(TServerLifecycle& lifecycle, const TStartupOptions& options) {
    TDesktopWindows windows;
    // The main window is created first, so that each dialog can be made its child.
    windows.Main = std::make_unique<Tf_quillmoor>(lifecycle, options);
    Tf_quillmoor* main = windows.Main.get();
    windows.Update = new TF_Update(main);
    windows.UserEditor = new Tf_usereditor(main);
    windows.Settings = new Tf_settings(main);
    windows.RoomEditor = new Tf_chat_room_editor(main);
    windows.RoomView = new Tf_chat_room_view(main);
    main->SetDialogs(windows.Update, windows.UserEditor, windows.Settings, windows.RoomEditor, windows.RoomView);
    return windows;
}

int RunDesktopProgram(int argc, char** argv) {
    // Help and version need no display.
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument(argv[i]);
        if (argument == "--help" || argument == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (argument == "--version") {
            std::printf("quillmoor %s\n", QUILLMOOR_VERSION);
            return 0;
        }
        // Skips the flag's value, so a folder named "--help" is not taken for the help flag.
        if (argument == "--data-dir" || argument == "--port") ++i;
    }
    TQuillmoorApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillmoor"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quillmoor"));
    QApplication::setDesktopFileName(QStringLiteral("quillmoor"));
    QApplication::setWindowIcon(ApplicationIcon());

    TStartupOptions options;
    if (ParseArguments(QApplication::arguments(), options) == TDesktopCommand::kUsageError) {
        std::fputs(kUsage, stderr);
        return 2;
    }

    // One running program per data folder, so that no edit is silently
    // overwritten by another program's next save.
    SetDataFolderOverride(options.DataFolder);
    const std::string folder = ProgramDataFolder("Quillmoor", "", false, true);
    TDataFolderLock lock;
    std::string error;
    if (folder.empty() || !lock.Acquire(folder, error)) {
        const QString text = QStringLiteral("Quillmoor cannot use its data folder %1.\n%2")
                                 .arg(QString::fromStdString(folder), QString::fromStdString(error));
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
        // When QUILLMOOR_SCREENSHOTS is set, even to an empty value, the blocking error box is not
        // shown; the message still goes to stderr.
        if (std::getenv("QUILLMOOR_SCREENSHOTS") == nullptr) {
            QMessageBox::critical(nullptr, QStringLiteral("Quillmoor"), text);
        }
        return 1;
    }

    TServerLifecycle lifecycle;
    int result = 0;
    {
        TDesktopWindows windows = CreateDesktopWindows(lifecycle, options);
        windows.Main->show();
        // The tour runs only for a non-empty value, which it receives as its argument.
        if (const char* shots = std::getenv("QUILLMOOR_SCREENSHOTS"); shots != nullptr && shots[0] != '\0') {
            StartScreenshotTour(windows, QString::fromLocal8Bit(shots));
        }
        result = application.exec();
    }
    return result;
}

}  // namespace qm
