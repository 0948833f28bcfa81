#pragma once

#include <QDialog>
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
    // The main window's first activation: the silent check unless the settings turn it off
    // (disableupdatecheck), in which case no connection is made. True when the dialog should be
    // shown.
    bool StartupUpdateAvailable();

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
    bool fboxOpen = false;        // one of this dialog's message boxes is showing
    bool fleftForOwnBox = false;  // the dialog last lost activation to its own message box
};

}  // namespace qm
