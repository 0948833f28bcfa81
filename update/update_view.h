#pragma once

#include <cstdint>
#include <string>

namespace qm {

// What the update client needs of the window that shows it: the log, the progress bar, two kinds
// of message box and the hand-over to the installer. The update dialog implements it; tests use a
// recording fake. Every call comes from the thread that runs the check (the main thread).
class TUpdateView {
  public:
    virtual ~TUpdateView() = default;

    // Appends one line (the view adds the time) and shows text as the progress bar's caption.
    virtual void AddToUpdateLog(const std::string& text) = 0;
    // Empties the log.
    virtual void ClearUpdateLog() = 0;
    // Progress bar position within 0..maximum; caption empty keeps the current caption.
    virtual void SetProgress(int64_t position, int64_t maximum, const std::string& caption) = 0;
    // Lets the window handle what is waiting (painting, the Close button) during a long check.
    virtual void ProcessMessages() = 0;

    // An information box with an OK button; returns when it is closed.
    virtual void ShowInformation(const std::string& text) = 0;
    // A Yes / No question; true for Yes.
    virtual bool Confirm(const std::string& question) = 0;

    // Starts the verified installer at path as a new process; false when it could not start.
    virtual bool StartInstaller(const std::string& path) = 0;
    // Asks the program to end the normal way (the main window closes and saves its files).
    virtual void RequestQuit() = 0;
};

}  // namespace qm
