/*
 * Exercises the settings dialog, which the main window's first button opens modally. Each test
 * registers its steps with WhenShown before the click, so they run inside the dialog's exec. The
 * steps press Apply (Brix_grbutton8) or Cancel (Brix_grbutton1). Only after the dialog closes does
 * the test read the settings, the saved Settings.List, files in the data folder and the recorded
 * message boxes. The tests cover saving fields, the logo copy, the log-file view and the MIME
 * table.
 */
#include "admin/settings_dialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "admin/main_window.h"
#include "desktop_fixture.h"
#include "platform/ini/ini_file.h"
#include "platform/shell/autostart_entry.h"
#include "settings/settings.h"

namespace qm::test {
namespace {

using SettingsDialog = TDesktopTest;

// The items' texts in row order, used to compare the MIME table.
std::vector<std::string> Lines(const QListWidget* list) {
    std::vector<std::string> lines;
    for (int i = 0; i < list->count(); ++i) lines.push_back(list->item(i)->text().toStdString());
    return lines;
}

TEST_F(SettingsDialog, ApplySavesTheFieldsAndCancelForgetsThem) {
    Open();
    Tf_settings* dialog = fWindows.Settings;
    // The lambda runs after the click below, inside the dialog's modal loop; EXPECT failures there
    // still count for this test.
    WhenShown(dialog, [dialog] {
        // The defaults as shown.
        EXPECT_EQ(dialog->Brix_edit11->text(), "120000");
        // Label33 shows the timeout in minutes: 120000 ms / 60000 = 2.0. It follows the field as
        // it changes, so 900000 gives 15.0 below.
        EXPECT_EQ(dialog->Label33->text(), "2.0 min");
        EXPECT_EQ(dialog->Brix_edit16->text(), "*.EXE;*.DLL");
        EXPECT_EQ(dialog->Brix_memo1->toPlainText(), "Log not opened yet for viewing.");
        dialog->Brix_edit1->setText("8123");
        dialog->Brix_edit11->setText("900000");
        EXPECT_EQ(dialog->Label33->text(), "15.0 min");
        dialog->Brix_edit24->clear();  // an empty number applies as 0
        dialog->ServerName->setText("Family share");
        // Brix_checkbox1 controls the autostart entry that RunOnWinStartupExists checks later.
        dialog->Brix_checkbox1->setChecked(true);
        QTest::mouseClick(dialog->Brix_grbutton8, Qt::LeftButton);
    });
    // Returns only once the dialog has closed, so the checks below see the applied state.
    QTest::mouseClick(fWindows.Main->Brix_grbutton1, Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(ReadSetting(&TSettingsValues::Port), 8123);
    EXPECT_EQ(ReadSetting(&TSettingsValues::SessionTimeout), 900000);
    // The cleared Brix_edit24 is the field read back here as maxConnections 0.
    EXPECT_EQ(ReadSetting(&TSettingsValues::maxConnections), 0);
    EXPECT_EQ(ReadSetting(&TSettingsValues::ServerName), "Family share");
    const TIniFile saved(DataFile("Settings.List"));
    EXPECT_EQ(saved.ReadInteger("settings", "port", 0), 8123);
    EXPECT_EQ(saved.ReadString("settings", "servername", ""), "Family share");
    // Apply also writes the MIME list file into the data folder.
    EXPECT_TRUE(std::filesystem::exists(DataFile("mimelisting.lst")));
    EXPECT_TRUE(RunOnWinStartupExists(ProgramFileName().toStdString()));

    // The second opening shows the applied values again; Cancel then drops both edits.
    WhenShown(dialog, [dialog] {
        EXPECT_TRUE(dialog->Brix_checkbox1->isChecked());
        EXPECT_EQ(dialog->Brix_edit1->text(), "8123");
        dialog->Brix_edit1->setText("9999");
        dialog->Brix_checkbox1->setChecked(false);
        QTest::mouseClick(dialog->Brix_grbutton1, Qt::LeftButton);  // Cancel
    });
    QTest::mouseClick(fWindows.Main->Brix_grbutton1, Qt::LeftButton);
    // After Cancel, both the port and the autostart entry are unchanged.
    EXPECT_EQ(ReadSetting(&TSettingsValues::Port), 8123);
    EXPECT_TRUE(RunOnWinStartupExists(ProgramFileName().toStdString()));
    // Unticking and applying removes the autostart entry. No message box is shown in the whole
    // test.
    WhenShown(dialog, [dialog] {
        EXPECT_EQ(dialog->Brix_edit1->text(), "8123");
        dialog->Brix_checkbox1->setChecked(false);
        QTest::mouseClick(dialog->Brix_grbutton8, Qt::LeftButton);
    });
    QTest::mouseClick(fWindows.Main->Brix_grbutton1, Qt::LeftButton);
    EXPECT_FALSE(RunOnWinStartupExists(ProgramFileName().toStdString()));
    EXPECT_TRUE(TakeShownMessages().isEmpty());
}

TEST_F(SettingsDialog, ALogoIsCopiedIntoTheIconCacheAndAMissingOneKeepsTheDialogOpen) {
    Open();
    Tf_settings* dialog = fWindows.Settings;
    // The upper-case extension is kept in the cached copy checked at the end.
    const std::string logo = fRoot + "/brand.PNG";
    // The content is not a picture; only the copied bytes are compared.
    std::ofstream(logo) << "not really a picture";
    bool stayedOpen = false;
    // stayedOpen is captured by reference and read after the click returns, when the lambda has
    // already run.
    WhenShown(dialog, [this, dialog, &stayedOpen] {
        dialog->Brix_edit14->setText(QString::fromStdString(fRoot + "/missing.png"));
        dialog->Brix_edit1->setText("8200");
        QTest::mouseClick(dialog->Brix_grbutton8, Qt::LeftButton);
        // Apply with a missing logo shows one box and leaves the dialog visible; Cancel then
        // closes it.
        stayedOpen = dialog->isVisible();
        QTest::mouseClick(dialog->Brix_grbutton1, Qt::LeftButton);
    });
    QTest::mouseClick(fWindows.Main->Brix_grbutton1, Qt::LeftButton);
    EXPECT_TRUE(stayedOpen);
    QList<TShownMessage> shown = TakeShownMessages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].Text, "Logo file specified doesn't exist.");
    // The other settings were applied and saved before the logo step.
    EXPECT_EQ(ReadSetting(&TSettingsValues::Port), 8200);

    // The queued name answers the chooser that Browse opens, and it becomes the stored LogoFile.
    QueueChosenName(QString::fromStdString(logo));
    WhenShown(dialog, [dialog] {
        QTest::mouseClick(dialog->Brix_grbutton3, Qt::LeftButton);  // Browse
        QTest::mouseClick(dialog->Brix_grbutton8, Qt::LeftButton);
    });
    QTest::mouseClick(fWindows.Main->Brix_grbutton1, Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(TakeShownMessages().isEmpty());
    EXPECT_EQ(ReadSetting(&TSettingsValues::LogoFile), logo);
    // brand.PNG is copied to icon-cache/logo.PNG in the data folder.
    std::ifstream copy(DataFile("icon-cache/logo.PNG"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copy), {}), "not really a picture");
}

TEST_F(SettingsDialog, OpensAndClearsTheLogFile) {
    Open();
    Tf_settings* dialog = fWindows.Settings;
    const std::string logFile = fRoot + "/server-log.txt";
    // The log file lives under the temp folder and is set before the dialog opens.
    WriteSetting(&TSettingsValues::LogFile, logFile);
    std::ofstream(logFile) << "one\ntwo\n";
    WhenShown(dialog, [dialog] {
        QTest::mouseClick(dialog->Brix_grbutton5, Qt::LeftButton);  // Open Log File
        // The memo drops the file's trailing newline.
        EXPECT_EQ(dialog->Brix_memo1->toPlainText(), "one\ntwo");
        QTest::mouseClick(dialog->Brix_grbutton4, Qt::LeftButton);  // Clear Log
        // Clear Log deletes the file and empties the memo. Its single information box is read
        // after the dialog closes.
        EXPECT_EQ(dialog->Brix_memo1->toPlainText(), "");
        QTest::mouseClick(dialog->Brix_grbutton5, Qt::LeftButton);
        // Opening a deleted file shows this text in the memo, not a box.
        EXPECT_EQ(dialog->Brix_memo1->toPlainText(), "Log file does not exist.");
        // A missing file: nothing happens, no box.
        QTest::mouseClick(dialog->Brix_grbutton4, Qt::LeftButton);
        QTest::mouseClick(dialog->Brix_grbutton1, Qt::LeftButton);
    });
    QTest::mouseClick(fWindows.Main->Brix_grbutton1, Qt::LeftButton);
    EXPECT_FALSE(std::filesystem::exists(logFile));
    const QList<TShownMessage> shown = TakeShownMessages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].Kind, TMessageKind::kInformation);
    EXPECT_EQ(shown[0].Text, "Log file deleted.");
}

TEST_F(SettingsDialog, MimeTableAddsSortsModifiesAndDeletes) {
    Open();
    Tf_settings* dialog = fWindows.Settings;
    // Stored as ext=type pairs, each ending in ';', and unsorted.
    WriteSetting(&TSettingsValues::mimelist, std::string(".zip=application/zip;.html=text/html;.css=text/css;"));
    WhenShown(dialog, [dialog] {
        QListWidget* list = dialog->Brix_listbox10;
        // Shown in stored order until something sorts it.
        EXPECT_EQ(Lines(list), (std::vector<std::string>{".zip=application/zip", ".html=text/html", ".css=text/css"}));
        dialog->Brix_edit22->setText(".PNG");
        dialog->Brix_edit23->setText("image/png");
        QTest::mouseClick(dialog->Brix_grbutton24, Qt::LeftButton);  // Add
        // Add lower-cases the extension (.PNG becomes .png), sorts the list and clears the
        // extension field.
        EXPECT_EQ(Lines(list), (std::vector<std::string>{".css=text/css", ".html=text/html", ".png=image/png",
                                                         ".zip=application/zip"}));
        EXPECT_EQ(dialog->Brix_edit22->text(), "");

        // A click fills the fields; Modify replaces the line and sorts.
        list->setCurrentRow(1);
        // After the sort, row 1 is .html=text/html, which the click handler splits into the two
        // fields.
        dialog->Brix_listbox10Click();
        EXPECT_EQ(dialog->Brix_edit22->text(), ".html");
        EXPECT_EQ(dialog->Brix_edit23->text(), "text/html");
        dialog->Brix_edit22->setText(".Apk");
        dialog->Brix_edit23->setText("application/vnd.android.package-archive");
        QTest::mouseClick(dialog->Brix_grbutton25, Qt::LeftButton);  // Modify
        // .Apk is lower-cased and replaces the .html line, then sorts to the top, so the count
        // stays 4.
        EXPECT_EQ(Lines(list)[0], ".apk=application/vnd.android.package-archive");
        EXPECT_EQ(list->count(), 4);

        list->clearSelection();
        // The rows are now .apk, .css, .png, .zip; selecting rows 0, 2 and 3 leaves only .css.
        for (int row : {0, 2, 3}) list->item(row)->setSelected(true);
        QTest::mouseClick(dialog->Brix_grbutton26, Qt::LeftButton);  // Delete
        EXPECT_EQ(Lines(list), (std::vector<std::string>{".css=text/css"}));
        QTest::mouseClick(dialog->Brix_grbutton8, Qt::LeftButton);
    });
    QTest::mouseClick(fWindows.Main->Brix_grbutton1, Qt::LeftButton);
    // Apply stores the remaining line with its trailing ';'.
    EXPECT_EQ(ReadSetting(&TSettingsValues::mimelist), ".css=text/css;");
}

}  // namespace
}  // namespace qm::test
