#pragma once

#include <QDialog>

#include "accounts/user_data.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace qm {

// The modal dialog in which one account is created or changed. It edits its
// own controls only; the main window fills it before showing it and builds
// the account from it afterwards (LoadAccount, BuildAccount). Main thread.
class Tf_usereditor : public QDialog {
    Q_OBJECT
  public:
    explicit Tf_usereditor(QWidget* parent = nullptr);
    // Writes the window's place into WindowPositions.List (always, also when
    // maximised).
    ~Tf_usereditor() override;

    // True when the dialog was closed with Apply; false from every showing on.
    bool Execute = false;

    // An empty editor for a new account.
    void LoadEmpty();
    // The editor filled from a copy of an account; the password stays empty,
    // since the stored form of a password is never shown.
    void LoadAccount(const TUserData& account);
    // The account as the editor describes it. With old (a changed account)
    // every field the editor does not show comes from old, and an empty
    // password keeps old's stored password; otherwise the password is hashed
    // (an empty one too, which gives an account with an empty password).
    TUserData BuildAccount(const TUserData* old) const;

    QLineEdit* Username;
    QLineEdit* Password;
    QLineEdit* Nickname;
    QLineEdit* Brix_edit3;  // folder of the virtual directory being edited
    QLineEdit* Brix_edit1;  // its alias
    QListWidget* VirtualDirectories;
    QLineEdit* TransferSpeed;
    QCheckBox* AllowUploadFiles;
    QCheckBox* AllowDeleteFiles;
    QCheckBox* AllowCreateDirectories;
    QCheckBox* AllowDeleteDirectories;
    QPushButton* Brix_grbutton6;  // Generate
    QPushButton* Brix_grbutton4;  // Browse
    QPushButton* Brix_grbutton2;  // New
    QPushButton* Brix_grbutton5;  // Modify
    QPushButton* Brix_grbutton3;  // Delete
    QPushButton* Brix_grbutton8;  // Apply
    QPushButton* Brix_grbutton1;  // Cancel

  public slots:
    void Brix_grbutton8Click();
    void Brix_grbutton1Click();
    void Brix_grbutton6Click();
    void Brix_grbutton4Click();
    void Brix_grbutton2Click();
    void Brix_grbutton5Click();
    void Brix_grbutton3Click();
    void VirtualDirectoriesClick();
    void UsernameKeyPress();
    void PasswordKeyPress();
    void NicknameKeyPress();
    void Brix_edit3KeyPress();
    void Brix_edit1KeyPress();

  protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace qm
