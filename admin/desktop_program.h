#pragma once

#include <memory>

#include "server/server_lifecycle.h"

namespace qm {

class TF_Update;
class Tf_chat_room_editor;
class Tf_chat_room_view;
class Tf_quillmoor;
class Tf_settings;
class Tf_usereditor;

// The six windows of the desktop program. The main window owns the dialogs
// (they are its children and it destroys them first).
struct TDesktopWindows {
    std::unique_ptr<Tf_quillmoor> Main;
    TF_Update* Update = nullptr;
    Tf_usereditor* UserEditor = nullptr;
    Tf_settings* Settings = nullptr;
    Tf_chat_room_editor* RoomEditor = nullptr;
    Tf_chat_room_view* RoomView = nullptr;
};

// Creates the windows in their order: the main window (which runs the
// start-up through lifecycle), the update dialog, the user editor, the
// settings dialog, the chat room editor and the chat room view. A
// QApplication must exist; lifecycle must outlive the windows.
TDesktopWindows CreateDesktopWindows(TServerLifecycle& lifecycle, const TStartupOptions& options);

// The desktop program: quillmoor [--data-dir DIR] | --help | --version.
// Runs until the main window closes; gives the process's exit code.
int RunDesktopProgram(int argc, char** argv);

}  // namespace qm
