/*
 * Builds and runs the dialog that edits one user account: name, password, nickname, a list of
 * virtual folders kept as "alias=folder" lines, one transfer speed and four access rights.
 * LoadEmpty or LoadAccount fills the widgets, and BuildAccount turns them back into a TUserData.
 * Execute is cleared at every showing and set only by Apply, so once the dialog closes it tells
 * whether the edits were accepted. The folder edit (Brix_edit3) and alias edit (Brix_edit1) are a
 * scratch area for the New, Modify and Delete buttons, and clicking a list line copies it back
 * into them. Return in each edit moves focus down the form.
 */
#include "admin/user_editor.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "accounts/password.h"
#include "admin/dialog_service.h"
#include "admin/dialog_widgets.h"
#include "admin/numeric_edit.h"
#include "admin/window_positions.h"
#include "settings/settings.h"
#include "util/random_text.h"
#include "util/text_list.h"
#include "util/text_search.h"

namespace qm {
namespace {

// Section under which the window's place is read at construction and written at destruction.
constexpr const char* kPlaceSection = "UserEditor";

// Text before the first '=', or the whole line when it has none; "docs=C:\Share" gives "docs".
QString AliasOf(const QString& line) { return line.section(QLatin1Char('='), 0, 0); }

// Text after the first '=', so a folder that itself holds '=' survives: "a=b=c" gives "b=c". A
// line without '=' has no folder.
QString FolderOf(const QString& line) {
    const int at = line.indexOf(QLatin1Char('='));
    return at < 0 ? QString() : line.mid(at + 1);
}

}  // namespace

// Creates the widgets, lays them out as account grid, virtual folder group, speed and rights, then
// wires the buttons and the Return keys. The saved place is applied after the default size so that
// it overrides it.
Tf_usereditor::Tf_usereditor(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("f_usereditor"));
    setWindowTitle(QStringLiteral("User Editor"));
    setMinimumSize(420, 560);
    setSizeGripEnabled(true);

    Username = MakeEdit(QStringLiteral("Username"), this);
    Password = MakeEdit(QStringLiteral("Password"), this);
    Nickname = MakeEdit(QStringLiteral("Nickname"), this);
    Brix_edit3 = MakeEdit(QStringLiteral("Brix_edit3"), this);
    Brix_edit1 = MakeEdit(QStringLiteral("Brix_edit1"), this);
    VirtualDirectories = new QListWidget(this);
    VirtualDirectories->setObjectName(QStringLiteral("VirtualDirectories"));
    TransferSpeed = MakeNumericEdit(QStringLiteral("TransferSpeed"), this);
    // 0 means no limit, as the label below says.
    TransferSpeed->setText(QStringLiteral("0"));
    AllowUploadFiles = MakeCheck(QStringLiteral("AllowUploadFiles"), QStringLiteral("Upload Files"), this);
    AllowDeleteFiles = MakeCheck(QStringLiteral("AllowDeleteFiles"), QStringLiteral("Delete Files"), this);
    AllowCreateDirectories =
        MakeCheck(QStringLiteral("AllowCreateDirectories"), QStringLiteral("Create Directory"), this);
    AllowDeleteDirectories =
        MakeCheck(QStringLiteral("AllowDeleteDirectories"), QStringLiteral("Delete Directory"), this);
    Brix_grbutton6 = MakeButton(QStringLiteral("Brix_grbutton6"), QStringLiteral("Generate"), this);
    Brix_grbutton4 = MakeButton(QStringLiteral("Brix_grbutton4"), QStringLiteral("Browse"), this);
    Brix_grbutton2 = MakeButton(QStringLiteral("Brix_grbutton2"), QStringLiteral("New"), this);
    Brix_grbutton5 = MakeButton(QStringLiteral("Brix_grbutton5"), QStringLiteral("Modify"), this);
    Brix_grbutton3 = MakeButton(QStringLiteral("Brix_grbutton3"), QStringLiteral("Delete"), this);
    Brix_grbutton8 = MakeButton(QStringLiteral("Brix_grbutton8"), QStringLiteral("Apply"), this);
    Brix_grbutton1 = MakeButton(QStringLiteral("Brix_grbutton1"), QStringLiteral("Cancel"), this);

    auto* layout = new QVBoxLayout(this);
    auto* account = new QGridLayout;
    account->addWidget(new QLabel(QStringLiteral("Username:"), this), 0, 0);
    account->addWidget(Username, 0, 1, 1, 2);
    account->addWidget(new QLabel(QStringLiteral("Password:"), this), 1, 0);
    account->addWidget(Password, 1, 1);
    account->addWidget(Brix_grbutton6, 1, 2);
    account->addWidget(new QLabel(QStringLiteral("Nick:"), this), 2, 0);
    account->addWidget(Nickname, 2, 1, 1, 2);
    account->setColumnStretch(1, 1);
    layout->addLayout(account);

    auto* folders = new QGroupBox(QStringLiteral("Virtual Directories:"), this);
    auto* foldersLayout = new QGridLayout(folders);
    foldersLayout->addWidget(Brix_edit3, 0, 0, 1, 3);
    foldersLayout->addWidget(Brix_grbutton4, 0, 3);
    foldersLayout->addWidget(new QLabel(QStringLiteral("Alias:"), folders), 1, 0);
    foldersLayout->addWidget(Brix_edit1, 1, 1, 1, 2);
    auto* folderButtons = new QHBoxLayout;
    folderButtons->addStretch(1);
    folderButtons->addWidget(Brix_grbutton2);
    folderButtons->addWidget(Brix_grbutton5);
    folderButtons->addWidget(Brix_grbutton3);
    foldersLayout->addLayout(folderButtons, 2, 0, 1, 4);
    foldersLayout->addWidget(VirtualDirectories, 3, 0, 1, 4);
    foldersLayout->setColumnStretch(1, 1);
    layout->addWidget(folders, 1);

    layout->addWidget(new QLabel(QStringLiteral("Transfer speed limitter (bytes/sec, 0 = no limitation):"), this));
    layout->addWidget(TransferSpeed);

    auto* rights = new QGroupBox(QStringLiteral("Access Rights and Options:"), this);
    auto* rightsLayout = new QGridLayout(rights);
    rightsLayout->addWidget(AllowUploadFiles, 0, 0);
    rightsLayout->addWidget(AllowDeleteFiles, 0, 1);
    rightsLayout->addWidget(AllowCreateDirectories, 1, 0);
    rightsLayout->addWidget(AllowDeleteDirectories, 1, 1);
    layout->addWidget(rights);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Brix_grbutton8);
    buttons->addStretch(1);
    buttons->addWidget(Brix_grbutton1);
    layout->addLayout(buttons);

    connect(Brix_grbutton8, &QPushButton::clicked, this, &Tf_usereditor::Brix_grbutton8Click);
    connect(Brix_grbutton1, &QPushButton::clicked, this, &Tf_usereditor::Brix_grbutton1Click);
    connect(Brix_grbutton6, &QPushButton::clicked, this, &Tf_usereditor::Brix_grbutton6Click);
    connect(Brix_grbutton4, &QPushButton::clicked, this, &Tf_usereditor::Brix_grbutton4Click);
    connect(Brix_grbutton2, &QPushButton::clicked, this, &Tf_usereditor::Brix_grbutton2Click);
    connect(Brix_grbutton5, &QPushButton::clicked, this, &Tf_usereditor::Brix_grbutton5Click);
    connect(Brix_grbutton3, &QPushButton::clicked, this, &Tf_usereditor::Brix_grbutton3Click);
    connect(VirtualDirectories, &QListWidget::itemClicked, this, &Tf_usereditor::VirtualDirectoriesClick);
    connect(Username, &QLineEdit::returnPressed, this, &Tf_usereditor::UsernameKeyPress);
    connect(Password, &QLineEdit::returnPressed, this, &Tf_usereditor::PasswordKeyPress);
    connect(Nickname, &QLineEdit::returnPressed, this, &Tf_usereditor::NicknameKeyPress);
    connect(Brix_edit3, &QLineEdit::returnPressed, this, &Tf_usereditor::Brix_edit3KeyPress);
    connect(Brix_edit1, &QLineEdit::returnPressed, this, &Tf_usereditor::Brix_edit1KeyPress);

    resize(460, 600);
    ReadWindowPlace(this, kPlaceSection);
}

// Saves the window's place each time the dialog is destroyed.
Tf_usereditor::~Tf_usereditor() { WriteWindowPlace(this, kPlaceSection, false); }

// Clears the scratch folder and alias and the Execute flag at every showing, so a half-typed entry
// or an Apply from an earlier showing does not carry over. The account fields are left to
// LoadEmpty or LoadAccount.
void Tf_usereditor::showEvent(QShowEvent* event) {
    Brix_edit3->clear();
    Brix_edit1->clear();
    Execute = false;
    QDialog::showEvent(event);
}

// Blank state for a new account; speed 0 is no limit and every right starts off.
void Tf_usereditor::LoadEmpty() {
    Username->clear();
    Password->clear();
    Nickname->clear();
    VirtualDirectories->clear();
    AllowUploadFiles->setChecked(false);
    AllowDeleteFiles->setChecked(false);
    AllowCreateDirectories->setChecked(false);
    AllowDeleteDirectories->setChecked(false);
    TransferSpeed->setText(QStringLiteral("0"));
}

void Tf_usereditor::LoadAccount(const TUserData& account) {
    Username->setText(QString::fromStdString(account.user));
    // The account holds only a hash of the password, so the edit starts empty; BuildAccount keeps
    // the stored hash unless something is typed here.
    Password->clear();
    Nickname->setText(QString::fromStdString(account.nick));
    VirtualDirectories->clear();
    // virtualdir is one text holding all the lines; TextToList splits it into one list entry per
    // alias=folder line, and BuildAccount joins them back with ListToText in list order.
    for (const std::string& entry : TextToList(account.virtualdir)) {
        VirtualDirectories->addItem(QString::fromStdString(entry));
    }
    AllowUploadFiles->setChecked(account.allow_upload);
    AllowCreateDirectories->setChecked(account.allow_makedirectory);
    AllowDeleteFiles->setChecked(account.allow_deletefile);
    AllowDeleteDirectories->setChecked(account.allow_deletedirectory);
    TransferSpeed->setText(QString::number(account.uploadspeed));
}

// Starts from a copy of old so that fields this dialog does not show survive the edit; with null
// it starts from a default TUserData.
TUserData Tf_usereditor::BuildAccount(const TUserData* old) const {
    TUserData account = old != nullptr ? *old : TUserData{};
    account.user = Username->text().toStdString();
    account.nick = Nickname->text().toStdString();
    TStringList folders;
    for (int i = 0; i < VirtualDirectories->count(); ++i) {
        folders.push_back(VirtualDirectories->item(i)->text().toStdString());
    }
    account.virtualdir = ListToText(folders);
    account.allow_upload = AllowUploadFiles->isChecked();
    account.allow_makedirectory = AllowCreateDirectories->isChecked();
    account.allow_deletefile = AllowDeleteFiles->isChecked();
    account.allow_deletedirectory = AllowDeleteDirectories->isChecked();
    account.uploadspeed = NumericValue(TransferSpeed);
    // Only one speed is edited; the download speed always copies the upload speed.
    account.downloadspeed = account.uploadspeed;
    const std::string password = Password->text().toStdString();
    // A new account always gets a hash, even of an empty password. For an existing one an empty
    // edit keeps the stored hash, so a password can't be cleared from here.
    if (old == nullptr || !password.empty()) account.pass = HashPassword(password);
    return account;
}

// Execute marks the edits as accepted; Cancel closes without setting it.
void Tf_usereditor::Brix_grbutton8Click() {
    Execute = true;
    close();
}

void Tf_usereditor::Brix_grbutton1Click() { close(); }

// Fills the password edit with generated text; it is hashed only when BuildAccount runs.
void Tf_usereditor::Brix_grbutton6Click() { Password->setText(QString::fromStdString(RandomText(4, 4))); }

// Browsing starts at the typed folder, or at the Mainpath setting when none is typed.
void Tf_usereditor::Brix_grbutton4Click() {
    QString start = Brix_edit3->text();
    if (start.isEmpty()) start = QString::fromStdString(ReadSetting(&TSettingsValues::Mainpath));
    const QString folder = BrowseForFolder(this, QStringLiteral("Virtual Directory"), start);
    // An empty result means the browse was abandoned, so the edits stay as they were.
    if (folder.isEmpty()) return;
    Brix_edit3->setText(folder);
    // The alias is the next thing to type before New or Modify.
    Brix_edit1->setFocus();
}

// Only a folder is required; an empty alias still adds a line such as "=C:\Share".
void Tf_usereditor::Brix_grbutton2Click() {
    if (Brix_edit3->text().isEmpty()) return;
    VirtualDirectories->addItem(Brix_edit1->text() + QLatin1Char('=') + Brix_edit3->text());
    // Selects the new line so that Modify and Delete act on it straight away.
    VirtualDirectories->setCurrentRow(VirtualDirectories->count() - 1);
    Brix_edit3->clear();
    Brix_edit1->clear();
}

void Tf_usereditor::Brix_grbutton5Click() {
    QListWidgetItem* item = VirtualDirectories->currentItem();
    // Unlike New, Modify needs a selected line and both an alias and a folder; otherwise nothing
    // changes.
    if (item == nullptr || !item->isSelected() || Brix_edit3->text().isEmpty() || Brix_edit1->text().isEmpty()) {
        return;
    }
    item->setText(Brix_edit1->text() + QLatin1Char('=') + Brix_edit3->text());
    Brix_edit3->clear();
    Brix_edit1->clear();
    Brix_edit3->setFocus();
}

void Tf_usereditor::Brix_grbutton3Click() {
    QListWidgetItem* item = VirtualDirectories->currentItem();
    if (item == nullptr || !item->isSelected()) return;
    // takeItem only unlinks the item from the list; the delete frees it.
    delete VirtualDirectories->takeItem(VirtualDirectories->row(item));
    Brix_edit3->clear();
    Brix_edit1->clear();
}

void Tf_usereditor::VirtualDirectoriesClick() {
    QListWidgetItem* item = VirtualDirectories->currentItem();
    if (item == nullptr) return;
    // The alias always comes from the clicked line, while the folder may come from an earlier line
    // with the same alias.
    const QString alias = AliasOf(item->text());
    Brix_edit1->setText(alias);
    // An alias given twice shows the folder of its first line, the one that
    // the path mapping uses.
    const std::string folded = LowerCaseText(alias.toStdString());
    // Aliases are compared after LowerCaseText, so "Docs" and "docs" count as the same alias.
    for (int i = 0; i < VirtualDirectories->count(); ++i) {
        const QString line = VirtualDirectories->item(i)->text();
        if (LowerCaseText(AliasOf(line).toStdString()) == folded) {
            Brix_edit3->setText(FolderOf(line));
            break;
        }
    }
    Brix_edit3->setFocus();
}

// Return walks Username, Password, Nickname, folder and alias in turn; Return in the alias edit
// then acts as Modify.
void Tf_usereditor::UsernameKeyPress() { Password->setFocus(); }
void Tf_usereditor::PasswordKeyPress() { Nickname->setFocus(); }
void Tf_usereditor::NicknameKeyPress() { Brix_edit3->setFocus(); }
void Tf_usereditor::Brix_edit3KeyPress() { Brix_edit1->setFocus(); }
void Tf_usereditor::Brix_edit1KeyPress() { Brix_grbutton5Click(); }

}  // namespace qm
