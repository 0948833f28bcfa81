#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <string>

#include "update/update_client.h"
#include "update/update_config.h"
#include "update/update_view.h"

class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace qm {

// The update dialog: a progress bar whose caption shows the last log line (or the download's
// progress), the update log with times, and "Close". Every activation while no check runs starts
// a full check. The check itself is TUpdateClient's; this window shows it. Main thread only.
class TF_Update : public QDialog, private TUpdateView {
public:
    // Set up from the settings (host, port, file names, publisher key, data folder); the settings
    // must be loaded first.
    explicit TF_Update(QWidget* parent = nullptr);
    TF_Update(const TUpdateConfig& config, QWidget* parent);
    ~TF_Update() override;

    // The silent start-up check; its lines still go into this (hidden) dialog's log.
    bool UpdateAvailable();
    // The full check of an activation; nothing while a check runs.
    void FormActivate();
    bool CheckingUpdates() const { return fclient->CheckingUpdates(); }
    bool Downloading() const { return fclient->Downloading(); }
    TUpdateClient& Client() { return *fclient; }

    // For window tests: answers every message box instead of showing it. The hook gets the box's
    // text and whether it is a Yes / No question, and returns the answer (ignored for information).
    using TMessageBoxHook = std::function<bool(const QString& text, bool question)>;
    void SetMessageBoxHook(TMessageBoxHook hook) { fmessageBoxHook = std::move(hook); }

protected:
    bool event(QEvent* e) override;

private:
    void FormCreate();
    void Brix_grbutton1Click();

    // TUpdateView
    void AddToUpdateLog(const std::string& text) override;
    void ClearUpdateLog() override;
    void SetProgress(int64_t position, int64_t maximum, const std::string& caption) override;
    void ProcessMessages() override;
    void ShowInformation(const std::string& text) override;
    bool Confirm(const std::string& question) override;
    bool StartInstaller(const std::string& path) override;
    void RequestQuit() override;

    bool AskOrTell(const QString& text, bool question);
    void SetCaption(const QString& caption);

    QProgressBar* Brix_progressbar1 = nullptr;
    QPlainTextEdit* Brix_memo1 = nullptr;
    QPushButton* Brix_grbutton1 = nullptr;
    std::unique_ptr<TUpdateClient> fclient;
    TMessageBoxHook fmessageBoxHook;
    bool fboxOpen = false;       // one of this dialog's message boxes is showing
    bool fleftForOwnBox = false;  // the dialog last lost activation to its own message box
};

// The program's one update dialog, made on first use as a child of mainWindow (so it lives as
// long as the main window). Call it while the main window is created, after the settings are
// loaded.
TF_Update* UpdateDialog(QWidget* mainWindow);
// The silent check (the dialog stays hidden); true when the server has a newer build.
bool SilentUpdateAvailable(QWidget* mainWindow);
// Shows the update dialog modally; its activation starts a full check. The "Internet Update" button.
void ShowUpdateDialog(QWidget* mainWindow);
// The update step of the main window's first activation: unless the settings disable the check,
// the silent check, and the dialog when it finds a newer build.
void RunStartupUpdateCheck(QWidget* mainWindow);

}  // namespace qm
