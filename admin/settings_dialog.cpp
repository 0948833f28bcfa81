/*
 * A tabbed dialog over the shared settings values. Each time it is shown, FormShow copies the
 * current settings into its fields. Apply gathers every field into one copy and passes it to
 * ApplySettings, then writes the autostart entry, the settings file and the login logo, in that
 * order. The dialog can also browse for files, view and delete the log file, and edit the MIME
 * table as "extension=type" lines that Add and Modify re-sort. Its placement is read during
 * construction and written during destruction, both under one section name.
 */
#include "admin/settings_dialog.h"

#include <unistd.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <filesystem>

#include "admin/dialog_service.h"
#include "admin/dialog_widgets.h"
#include "admin/numeric_edit.h"
#include "admin/window_positions.h"
#include "html/logo_copy.h"
#include "html/page_frame.h"
#include "platform/shell/autostart_entry.h"
#include "settings/settings.h"
#include "util/file_system.h"
#include "util/list_file.h"
#include "util/text_list.h"
#include "util/text_search.h"

namespace qm {
namespace {

// The section under which the dialog's placement is read and written.
constexpr const char* kPlaceSection = "Settings";

QHBoxLayout* WithButton(QWidget* field, QWidget* button) {
    auto* row = new QHBoxLayout;
    row->addWidget(field, 1);
    row->addWidget(button);
    return row;
}

// A name counts as an existing file when it is not empty, FileSizeOf gives a non-negative size and
// it is not a folder.
bool IsExistingFile(const std::string& name) { return !name.empty() && FileSizeOf(name) >= 0 && !IsFolder(name); }

QString Text(const std::string& text) { return QString::fromStdString(text); }

std::string Text(const QLineEdit* edit) { return edit->text().toStdString(); }

}  // namespace

// Only the executable's file name, without its folder. The autostart calls receive it as the
// program name, and RunOnWinStartupSet also receives the full path.
QString ProgramFileName() { return QFileInfo(QCoreApplication::applicationFilePath()).fileName(); }

// Builds the five tabs and the Apply/Cancel row. The fields are filled later, by FormShow, each
// time the dialog is shown.
Tf_settings::Tf_settings(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("f_settings"));
    setWindowTitle(QStringLiteral("Settings"));
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    // General
    auto* general = new QWidget;
    ServerName = MakeEdit(QStringLiteral("ServerName"), general);
    Brix_edit14 = MakeEdit(QStringLiteral("Brix_edit14"), general);
    Brix_grbutton3 = MakeButton(QStringLiteral("Brix_grbutton3"), QStringLiteral("Browse"), general);
    Brix_edit1 = MakeNumericEdit(QStringLiteral("Brix_edit1"), general);
    Brix_edit11 = MakeNumericEdit(QStringLiteral("Brix_edit11"), general);
    Label33 = new QLabel(general);
    Label33->setObjectName(QStringLiteral("Label33"));
    // Label33 shows the session timeout converted to minutes, beside the timeout field where other
    // rows have a Browse button.
    Label33->setMinimumWidth(60);
    Brix_edit24 = MakeNumericEdit(QStringLiteral("Brix_edit24"), general);
    Brix_checkbox1 = MakeCheck(QStringLiteral("Brix_checkbox1"), QStringLiteral("Start On Windows Startup"), general);
    Brix_checkbox_start =
        MakeCheck(QStringLiteral("Brix_checkbox_start"), QStringLiteral("Run Server on Program Startup"), general);
    Brix_checkbox3 =
        MakeCheck(QStringLiteral("Brix_checkbox3"), QStringLiteral("Minimize to Tray on Startup"), general);
    Brix_checkbox5 =
        MakeCheck(QStringLiteral("Brix_checkbox5"), QStringLiteral("Do not check updates on program start"), general);
    {
        auto* form = new QFormLayout(general);
        form->addRow(QStringLiteral("Server Name:"), ServerName);
        form->addRow(QStringLiteral("Logo display on login view:"), WithButton(Brix_edit14, Brix_grbutton3));
        form->addRow(QStringLiteral("Port (Default = 80):"), Brix_edit1);
        form->addRow(QStringLiteral("Session Timeout (ms):"), WithButton(Brix_edit11, Label33));
        form->addRow(QStringLiteral("Max Simulatenous Connections:"), Brix_edit24);
        auto* options = new QVBoxLayout;
        options->addWidget(Brix_checkbox1);
        options->addWidget(Brix_checkbox_start);
        options->addWidget(Brix_checkbox3);
        options->addWidget(Brix_checkbox5);
        form->addRow(QStringLiteral("Miscellous Options:"), options);
    }
    PageControl1->addTab(general, QStringLiteral("General"));

    // Log
    auto* log = new QWidget;
    Brix_edit2 = MakeNumericEdit(QStringLiteral("Brix_edit2"), log);
    Brix_edit3 = MakeEdit(QStringLiteral("Brix_edit3"), log);
    Brix_grbutton2 = MakeButton(QStringLiteral("Brix_grbutton2"), QStringLiteral("Browse"), log);
    Brix_edit19 = MakeEdit(QStringLiteral("Brix_edit19"), log);
    Brix_memo1 = new QPlainTextEdit(log);
    Brix_memo1->setObjectName(QStringLiteral("Brix_memo1"));
    // The log viewer is read-only and does not wrap, so each log line stays on one screen line.
    Brix_memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Brix_memo1->setReadOnly(true);
    Brix_grbutton5 = MakeButton(QStringLiteral("Brix_grbutton5"), QStringLiteral("Open Log File"), log);
    Brix_grbutton4 = MakeButton(QStringLiteral("Brix_grbutton4"), QStringLiteral("Clear Log"), log);
    {
        auto* column = new QVBoxLayout(log);
        column->addWidget(new QLabel(QStringLiteral("Maximum file size (bytes, 0 = no limitation):"), log));
        column->addWidget(Brix_edit2);
        column->addWidget(new QLabel(QStringLiteral("Log Filename (Empty = No Logging to File):"), log));
        column->addLayout(WithButton(Brix_edit3, Brix_grbutton2));
        column->addWidget(
            new QLabel(QStringLiteral("Do not log serving of files with following mask (*.bmp for example):"), log));
        column->addWidget(Brix_edit19);
        column->addWidget(new QLabel(QStringLiteral("Log Content:"), log));
        column->addWidget(Brix_memo1, 1);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        buttons->addWidget(Brix_grbutton5);
        buttons->addWidget(Brix_grbutton4);
        column->addLayout(buttons);
    }
    PageControl1->addTab(log, QStringLiteral("Log"));

    // Appearance
    auto* look = new QWidget;
    Brix_edit4 = MakeEdit(QStringLiteral("Brix_edit4"), look);
    Brix_edit5 = MakeEdit(QStringLiteral("Brix_edit5"), look);
    Brix_edit6 = MakeEdit(QStringLiteral("Brix_edit6"), look);
    Brix_grbutton6 = MakeButton(QStringLiteral("Brix_grbutton6"), QStringLiteral("Browse"), look);
    Brix_edit20 = MakeEdit(QStringLiteral("Brix_edit20"), look);
    Brix_checkbox4 = MakeCheck(QStringLiteral("Brix_checkbox4"),
                               QStringLiteral("Show preview of images listed, Created on demand"), look);
    Brix_edit12 = MakeNumericEdit(QStringLiteral("Brix_edit12"), look);
    Brix_edit13 = MakeNumericEdit(QStringLiteral("Brix_edit13"), look);
    Brix_edit10 = MakeEdit(QStringLiteral("Brix_edit10"), look);
    Brix_edit7 = MakeEdit(QStringLiteral("Brix_edit7"), look);
    Brix_edit8 = MakeEdit(QStringLiteral("Brix_edit8"), look);
    Brix_edit9 = MakeEdit(QStringLiteral("Brix_edit9"), look);
    {
        auto* column = new QVBoxLayout(look);
        auto* html = new QGroupBox(QStringLiteral("Html Formatting:"), look);
        auto* htmlForm = new QFormLayout(html);
        htmlForm->addRow(QStringLiteral("Title"), Brix_edit4);
        htmlForm->addRow(QStringLiteral("Header/Footer"), Brix_edit5);
        htmlForm->addRow(QStringLiteral("Style file"), WithButton(Brix_edit6, Brix_grbutton6));
        htmlForm->addRow(QStringLiteral("Background"), Brix_edit20);
        column->addWidget(html);
        auto* preview = new QGroupBox(look);
        auto* previewLayout = new QGridLayout(preview);
        // The preview checkbox spans all four grid columns above the width and height pair.
        previewLayout->addWidget(Brix_checkbox4, 0, 0, 1, 4);
        previewLayout->addWidget(new QLabel(QStringLiteral("Max Width:"), preview), 1, 0);
        previewLayout->addWidget(Brix_edit12, 1, 1);
        previewLayout->addWidget(new QLabel(QStringLiteral("Max Height:"), preview), 1, 2);
        previewLayout->addWidget(Brix_edit13, 1, 3);
        column->addWidget(preview);
        auto* colours = new QGroupBox(QStringLiteral("Table Colors:"), look);
        auto* coloursForm = new QGridLayout(colours);
        coloursForm->addWidget(new QLabel(QStringLiteral("Background"), colours), 0, 0);
        coloursForm->addWidget(Brix_edit10, 0, 1);
        coloursForm->addWidget(new QLabel(QStringLiteral("Title"), colours), 0, 2);
        coloursForm->addWidget(Brix_edit7, 0, 3);
        coloursForm->addWidget(new QLabel(QStringLiteral("Header/Footer"), colours), 1, 0);
        coloursForm->addWidget(Brix_edit8, 1, 1);
        coloursForm->addWidget(new QLabel(QStringLiteral("Listing"), colours), 1, 2);
        coloursForm->addWidget(Brix_edit9, 1, 3);
        column->addWidget(colours);
        column->addStretch(1);
    }
    PageControl1->addTab(look, QStringLiteral("Appearance"));

    // File Filtering
    auto* filtering = new QWidget;
    Brix_edit15 = MakeEdit(QStringLiteral("Brix_edit15"), filtering);
    Brix_edit16 = MakeEdit(QStringLiteral("Brix_edit16"), filtering);
    {
        auto* column = new QVBoxLayout(filtering);
        auto* allowed = new QGroupBox(QStringLiteral("Allowed to upload to server:"), filtering);
        auto* allowedForm = new QFormLayout(allowed);
        allowedForm->addRow(QStringLiteral("Mask(s):"), Brix_edit15);
        column->addWidget(allowed);
        auto* denied = new QGroupBox(QStringLiteral("Not allowed to upload:"), filtering);
        auto* deniedForm = new QFormLayout(denied);
        deniedForm->addRow(QStringLiteral("Mask(s):"), Brix_edit16);
        column->addWidget(denied);
        column->addStretch(1);
    }
    PageControl1->addTab(filtering, QStringLiteral("File Filtering"));

    // Mime Table
    auto* mime = new QWidget;
    Brix_listbox10 = new QListWidget(mime);
    Brix_listbox10->setObjectName(QStringLiteral("Brix_listbox10"));
    // Extended selection lets Delete remove several MIME lines at once.
    Brix_listbox10->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Brix_edit22 = MakeEdit(QStringLiteral("Brix_edit22"), mime);
    Brix_edit23 = MakeEdit(QStringLiteral("Brix_edit23"), mime);
    Brix_grbutton24 = MakeButton(QStringLiteral("Brix_grbutton24"), QStringLiteral("Add"), mime);
    Brix_grbutton25 = MakeButton(QStringLiteral("Brix_grbutton25"), QStringLiteral("Modify"), mime);
    Brix_grbutton26 = MakeButton(QStringLiteral("Brix_grbutton26"), QStringLiteral("Delete"), mime);
    {
        auto* column = new QVBoxLayout(mime);
        column->addWidget(Brix_listbox10, 1);
        auto* fields = new QGridLayout;
        fields->addWidget(new QLabel(QStringLiteral("Extension:"), mime), 0, 0);
        fields->addWidget(Brix_edit22, 0, 1);
        fields->addWidget(new QLabel(QStringLiteral("Mime type:"), mime), 1, 0);
        fields->addWidget(Brix_edit23, 1, 1);
        fields->setColumnStretch(1, 1);
        column->addLayout(fields);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        buttons->addWidget(Brix_grbutton24);
        buttons->addWidget(Brix_grbutton25);
        buttons->addWidget(Brix_grbutton26);
        column->addLayout(buttons);
    }
    PageControl1->addTab(mime, QStringLiteral("Mime Table"));

    Brix_grbutton8 = MakeButton(QStringLiteral("Brix_grbutton8"), QStringLiteral("Apply"), this);
    Brix_grbutton1 = MakeButton(QStringLiteral("Brix_grbutton1"), QStringLiteral("Cancel"), this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Brix_grbutton8);
    buttons->addWidget(Brix_grbutton1);
    layout->addLayout(buttons);

    // Every change to the timeout field's text, including FormShow's setText, refreshes the
    // minutes label.
    connect(Brix_edit11, &QLineEdit::textChanged, this, &Tf_settings::Brix_edit11Change);
    connect(Brix_edit24, &QLineEdit::textChanged, this, &Tf_settings::Brix_edit11Change);
    connect(Brix_grbutton8, &QPushButton::clicked, this, &Tf_settings::Brix_grbutton8Click);
    connect(Brix_grbutton1, &QPushButton::clicked, this, &Tf_settings::Brix_grbutton1Click);
    connect(Brix_grbutton3, &QPushButton::clicked, this, &Tf_settings::Brix_grbutton3Click);
    connect(Brix_grbutton2, &QPushButton::clicked, this, &Tf_settings::Brix_grbutton2Click);
    connect(Brix_grbutton6, &QPushButton::clicked, this, &Tf_settings::Brix_grbutton6Click);
    connect(Brix_grbutton4, &QPushButton::clicked, this, &Tf_settings::Brix_grbutton4Click);
    connect(Brix_grbutton5, &QPushButton::clicked, this, &Tf_settings::Brix_grbutton5Click);
    connect(Brix_grbutton24, &QPushButton::clicked, this, &Tf_settings::Brix_grbutton24Click);
    connect(Brix_grbutton25, &QPushButton::clicked, this, &Tf_settings::Brix_grbutton25Click);
    connect(Brix_grbutton26, &QPushButton::clicked, this, &Tf_settings::Brix_grbutton26Click);
    // Only a click fills the extension and type fields; moving through the list with the keyboard
    // leaves them as they are.
    connect(Brix_listbox10, &QListWidget::itemClicked, this, &Tf_settings::Brix_listbox10Click);

    // The default size is set before ReadWindowPlace, so a stored placement is applied on top of
    // it.
    resize(520, 500);
    ReadWindowPlace(this, kPlaceSection);
    // The label starts empty; the first text change in the timeout field fills it.
    Label33->clear();
}

// The placement is written when the dialog is destroyed, not each time it closes.
Tf_settings::~Tf_settings() { WriteWindowPlace(this, kPlaceSection, true); }

void Tf_settings::showEvent(QShowEvent* event) {
    // FormShow runs before the base showEvent, so every opening refills the fields from the
    // current settings and drops edits that were never applied.
    FormShow();
    QDialog::showEvent(event);
}

void Tf_settings::FormShow() {
    // One copy of the settings, so every field is filled from the same state.
    const TSettingsValues values = CopySettings();
    ServerName->setText(Text(values.ServerName));
    Brix_edit14->setText(Text(values.LogoFile));
    Brix_edit1->setText(QString::number(values.Port));
    Brix_edit11->setText(QString::number(values.SessionTimeout));
    Brix_edit24->setText(QString::number(values.maxConnections));
    Brix_checkbox_start->setChecked(values.StartOnStartup);
    Brix_checkbox3->setChecked(values.MinimizeOnStart);
    Brix_checkbox5->setChecked(values.disableupdatecheck);
    Brix_edit2->setText(QString::number(values.LogLines));
    Brix_edit3->setText(Text(values.LogFile));
    Brix_edit19->setText(Text(values.dontlog));
    Brix_edit4->setText(Text(values.Font_Title));
    Brix_edit5->setText(Text(values.Font_Header));
    Brix_edit6->setText(Text(values.customStyleFile));
    Brix_edit20->setText(Text(values.Background));
    Brix_checkbox4->setChecked(values.previewpictures);
    Brix_edit12->setText(QString::number(values.thumbwidth));
    Brix_edit13->setText(QString::number(values.thumbheight));
    Brix_edit10->setText(Text(values.Color_Body));
    Brix_edit7->setText(Text(values.Color_Title));
    Brix_edit8->setText(Text(values.Color_Header));
    Brix_edit9->setText(Text(values.Color_Listing));
    Brix_edit15->setText(Text(values.allowedfiles));
    Brix_edit16->setText(Text(values.deniedfiles));
    Brix_listbox10->clear();
    // The MIME table is stored as one text; each entry becomes one list row.
    for (const std::string& entry : TextToList(values.mimelist)) Brix_listbox10->addItem(Text(entry));
    Brix_edit22->clear();
    Brix_edit23->clear();

    // The autostart checkbox shows whether the entry exists right now. It is not a stored setting
    // and has no field in TSettingsValues.
    Brix_checkbox1->setChecked(RunOnWinStartupExists(ProgramFileName().toStdString()));
    // The log is read only when Open Log File is pressed; each showing resets the viewer to this
    // notice.
    Brix_memo1->setPlainText(QStringLiteral("Log not opened yet for viewing."));
}

void Tf_settings::Brix_edit11Change() {
    // Converts milliseconds to minutes with one decimal in the user's locale: 90000 gives "1.5
    // min", and an empty field gives "0.0 min".
    const double minutes = NumericValue(Brix_edit11) / 60000.0;
    Label33->setText(QLocale().toString(minutes, 'f', 1) + QStringLiteral(" min"));
}

void Tf_settings::Brix_grbutton8Click() {
    // 1. Controls into the settings, in one batch.
    TSettingsValues values = CopySettings();
    values.ServerName = Text(ServerName);
    values.LogoFile = Text(Brix_edit14);
    // NumericValue turns an empty field into 0, so a cleared port field stores port 0.
    values.Port = NumericValue(Brix_edit1);
    values.SessionTimeout = NumericValue(Brix_edit11);
    values.maxConnections = NumericValue(Brix_edit24);
    values.StartOnStartup = Brix_checkbox_start->isChecked();
    values.MinimizeOnStart = Brix_checkbox3->isChecked();
    values.disableupdatecheck = Brix_checkbox5->isChecked();
    values.LogLines = NumericValue(Brix_edit2);
    values.LogFile = Text(Brix_edit3);
    values.dontlog = Text(Brix_edit19);
    values.Font_Title = Text(Brix_edit4);
    values.Font_Header = Text(Brix_edit5);
    values.customStyleFile = Text(Brix_edit6);
    values.Background = Text(Brix_edit20);
    values.previewpictures = Brix_checkbox4->isChecked();
    values.thumbwidth = NumericValue(Brix_edit12);
    values.thumbheight = NumericValue(Brix_edit13);
    values.Color_Body = Text(Brix_edit10);
    values.Color_Title = Text(Brix_edit7);
    values.Color_Header = Text(Brix_edit8);
    values.Color_Listing = Text(Brix_edit9);
    values.allowedfiles = Text(Brix_edit15);
    values.deniedfiles = Text(Brix_edit16);
    TStringList mime;
    // The rows are stored in the order shown; Add and Modify re-sort them, while the order loaded
    // by FormShow and deletions are kept as they are.
    for (int i = 0; i < Brix_listbox10->count(); ++i) mime.push_back(Brix_listbox10->item(i)->text().toStdString());
    values.mimelist = ListToText(mime);
    ApplySettings(values);

    // 2. The autostart entry.
    const std::string program = ProgramFileName().toStdString();
    // The autostart entry is set or deleted on every Apply to match the checkbox, whether or not
    // the checkbox changed.
    if (Brix_checkbox1->isChecked()) {
        RunOnWinStartupSet(program, QCoreApplication::applicationFilePath().toStdString());
    } else {
        RunOnWinStartupDelete(program);
    }

    // 3. The settings file (and the MIME table with it).
    SaveSettings(values.Mainpath + kSettingsFileName);

    // 4. The login page's logo, copied into the icon cache where visitors may
    // fetch it.
    if (values.LogoFile.empty()) {
        // With no logo there is nothing to copy, and the dialog closes.
        close();
        return;
    }
    // A missing logo file shows an error and keeps the dialog open, but the settings above are
    // already applied and saved by then.
    if (!IsExistingFile(values.LogoFile)) {
        ShowMessageBox(this, TMessageKind::kError, QStringLiteral("Logo file specified doesn't exist."));
        return;
    }
    // The target is "logo" plus LogoExtension of the chosen file, inside the icon-cache folder
    // under Mainpath; only a target with that exact name is removed below.
    const std::string target = values.Mainpath + "icon-cache/logo" + LogoExtension(values.LogoFile);
    // A logo chosen from the icon cache itself is already in place; deleting
    // the target first would delete the only copy.
    std::error_code same;
    // equivalent returns false when the paths differ or cannot be compared, for example when the
    // target does not exist yet; because the error_code overload is used, it does not throw.
    if (std::filesystem::equivalent(values.LogoFile, target, same)) {
        close();
        return;
    }
    ::unlink(target.c_str());
    if (CopyLogoOnce(values.LogoFile, target)) {
        close();
    } else {
        // A failed copy keeps the dialog open with the settings already saved.
        ShowMessageBox(this, TMessageKind::kError,
                       QStringLiteral("Failed to copy logo under the icon cache folder.\r"
                                      "Please make sure disk is not write protected."));
    }
}

// Cancel only closes; the next showing refills the fields, which discards unapplied edits.
void Tf_settings::Brix_grbutton1Click() { close(); }

void Tf_settings::Brix_grbutton3Click() {
    TFileChoice choice;
    choice.Title = QStringLiteral("Logo");
    choice.PresetName = Brix_edit14->text();
    // The chooser opens in the folder of the logo currently named in the field.
    choice.Folder = QFileInfo(Brix_edit14->text()).absolutePath();
    choice.Filter = QStringLiteral("Pictures (*.png *.jpg *.jpeg *.gif *.bmp);;All files (*)");
    const QString chosen = ChooseFile(this, choice);
    // An empty result, as when the chooser is cancelled, leaves the field unchanged.
    if (!chosen.isEmpty()) Brix_edit14->setText(chosen);
}

void Tf_settings::Brix_grbutton2Click() {
    TFileChoice choice;
    choice.Title = QStringLiteral("Log File");
    choice.Folder = Text(ReadSetting(&TSettingsValues::Mainpath));
    choice.PresetName = Brix_edit3->text();
    choice.Filter = QStringLiteral("Text files (*.txt)");
    choice.DefaultSuffix = QStringLiteral("txt");
    choice.MayBeNew = true;
    const QString chosen = ChooseFile(this, choice);
    if (!chosen.isEmpty()) Brix_edit3->setText(chosen);
}

void Tf_settings::Brix_grbutton6Click() {
    TFileChoice choice;
    choice.Title = QStringLiteral("Style File");
    choice.Folder = Text(ReadSetting(&TSettingsValues::Mainpath));
    choice.PresetName = Brix_edit6->text();
    choice.Filter = QStringLiteral("Style files (*.css)");
    choice.DefaultSuffix = QStringLiteral("css");
    choice.MayBeNew = true;
    const QString chosen = ChooseFile(this, choice);
    // When the chooser is cancelled, no page head is built.
    if (chosen.isEmpty()) return;
    Brix_edit6->setText(chosen);
    // Building a page head once with a style file that does not exist yet
    // writes the built-in sheet into it: the operator gets a sheet to edit.
    BuildPageHead(ReadSetting(&TSettingsValues::ServerName), chosen.toStdString());
}

void Tf_settings::Brix_grbutton4Click() {
    const std::string named = Text(Brix_edit3);
    if (!IsExistingFile(named)) return;
    // If deleting the file named in the field fails, the path stored in the LogFile setting is
    // tried next; success with either counts as deleted.
    bool deleted = ::unlink(named.c_str()) == 0;
    if (!deleted) {
        const std::string stored = ReadSetting(&TSettingsValues::LogFile);
        deleted = !stored.empty() && ::unlink(stored.c_str()) == 0;
    }
    if (deleted) {
        ShowMessageBox(this, TMessageKind::kInformation, QStringLiteral("Log file deleted."));
        // The viewer is emptied, since the file it showed has been deleted.
        Brix_memo1->clear();
    } else {
        ShowMessageBox(this, TMessageKind::kError, QStringLiteral("Failed to delete log file."));
    }
}

void Tf_settings::Brix_grbutton5Click() {
    TStringList lines;
    // The stored LogFile setting is read, not the field, so a file name that was typed but never
    // applied is not the one shown.
    if (!LoadListFromFile(ReadSetting(&TSettingsValues::LogFile), lines, true, -1)) {
        Brix_memo1->setPlainText(QStringLiteral("Log file does not exist."));
        return;
    }
    QStringList text;
    text.reserve(static_cast<qsizetype>(lines.size()));
    for (const std::string& line : lines) text.append(Text(line));
    // The lines are joined again with newlines for the read-only viewer.
    Brix_memo1->setPlainText(text.join(QLatin1Char('\n')));
}

// A case-insensitive stable sort on whole lines: lines that differ only in case keep their order,
// so if "GIF=image/gif" comes before "gif=image/gif", it stays there.
void Tf_settings::SortMimeListOnce() {
    QStringList lines;
    for (int i = 0; i < Brix_listbox10->count(); ++i) lines.append(Brix_listbox10->item(i)->text());
    std::stable_sort(lines.begin(), lines.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    // Rebuilding the list drops the selection and the current item.
    Brix_listbox10->clear();
    Brix_listbox10->addItems(lines);
}

void Tf_settings::Brix_grbutton24Click() {
    // The extension is lower-cased and the type kept as typed: ".PNG" and "image/png" become
    // ".png=image/png".
    Brix_listbox10->addItem(Text(LowerCaseText(Text(Brix_edit22))) + QLatin1Char('=') + Brix_edit23->text());
    Brix_edit22->clear();
    Brix_edit23->clear();
    SortMimeListOnce();
}

void Tf_settings::Brix_grbutton25Click() {
    QListWidgetItem* item = Brix_listbox10->currentItem();
    // Modify does nothing unless the current item is selected and both fields are filled.
    if (item == nullptr || !item->isSelected() || Brix_edit22->text().isEmpty() || Brix_edit23->text().isEmpty()) {
        return;
    }
    item->setText(Text(LowerCaseText(Text(Brix_edit22))) + QLatin1Char('=') + Brix_edit23->text());
    Brix_edit22->clear();
    Brix_edit23->clear();
    SortMimeListOnce();
}

void Tf_settings::Brix_grbutton26Click() {
    // selectedItems returns its own list of pointers, so deleting items during the loop does not
    // disturb it; deleting a QListWidgetItem also removes it from the list.
    for (QListWidgetItem* item : Brix_listbox10->selectedItems()) delete item;
    Brix_edit22->clear();
    Brix_edit23->clear();
}

void Tf_settings::Brix_listbox10Click() {
    QListWidgetItem* item = Brix_listbox10->currentItem();
    if (item == nullptr) return;
    // The text before the first "=" is the extension; a line with no "=" counts as all extension.
    const QString extension = item->text().section(QLatin1Char('='), 0, 0);
    Brix_edit22->setText(extension);
    const std::string folded = LowerCaseText(extension.toStdString());
    // The type is taken from the first line in the list whose extension matches, compared
    // case-insensitively; clicking "png=image/png" fills "png" and "image/png".
    for (int i = 0; i < Brix_listbox10->count(); ++i) {
        const QString line = Brix_listbox10->item(i)->text();
        if (LowerCaseText(line.section(QLatin1Char('='), 0, 0).toStdString()) == folded) {
            const int at = line.indexOf(QLatin1Char('='));
            // Everything after the first "=" is the type, so a type may itself contain "="; a line
            // with no "=" gives an empty type.
            Brix_edit23->setText(at < 0 ? QString() : line.mid(at + 1));
            break;
        }
    }
    // Focus moves to the extension field once both fields are filled.
    Brix_edit22->setFocus();
}

}  // namespace qm
