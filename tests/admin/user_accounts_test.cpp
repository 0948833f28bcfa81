/*
 * Covers accounts handled through the user editor, which opens modally from the main window's
 * buttons, and the change to the account list after a web login. FillAndApply types a full account
 * and presses Apply inside the editor. Each test then reads the stored accounts, the main window's
 * list and log after a Tick, and any recorded message boxes. The last test starts the server and
 * posts the login form over loopback, which turns one row from disabled to normal.
 */
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextEdit>
#include <filesystem>

#include "accounts/accounts.h"
#include "accounts/password.h"
#include "admin/main_window.h"
#include "admin/row_list.h"
#include "admin/user_editor.h"
#include "desktop_fixture.h"
#include "util/text_list.h"

namespace qm::test {
namespace {

using UserAccounts = TDesktopTest;

// Fills the editor as an operator would and presses Apply.
void FillAndApply(Tf_usereditor* editor, const QString& user, const QString& password, const QString& nick) {
    // keyClicks types at the cursor, so these fields must open empty for the typed values to be
    // the whole text.
    QTest::keyClicks(editor->Username, user);
    QTest::keyClicks(editor->Password, password);
    QTest::keyClicks(editor->Nickname, nick);
    QTest::keyClicks(editor->Brix_edit3, "/srv/music");
    QTest::keyClicks(editor->Brix_edit1, "Music");
    // New adds the folder in Brix_edit3 under the name in Brix_edit1, which gives the stored
    // virtualdir "Music=/srv/music;".
    QTest::mouseClick(editor->Brix_grbutton2, Qt::LeftButton);  // New
    editor->AllowUploadFiles->setChecked(true);
    // The one speed field becomes both the upload and the download speed, 2500 each.
    editor->TransferSpeed->setText("2500");
    QTest::mouseClick(editor->Brix_grbutton8, Qt::LeftButton);  // Apply
}

TEST_F(UserAccounts, NewAccountThroughTheEditorAndItsRefusalForATakenName) {
    Open();
    Tf_usereditor* editor = fWindows.UserEditor;
    // Brix_grbutton3 opens the editor for a new account.
    WhenShown(editor, [editor] { FillAndApply(editor, "carol", "s3cret", "Carol"); });
    QTest::mouseClick(fWindows.Main->Brix_grbutton3, Qt::LeftButton);

    ASSERT_EQ(AccountCount(), 1);
    const TUserData carol = GetAccountByIndex(0);
    EXPECT_EQ(carol.user, "carol");
    EXPECT_EQ(carol.nick, "Carol");
    // The password is stored as a hash, so it is checked through VerifyPassword.
    EXPECT_TRUE(VerifyPassword("s3cret", carol.pass));
    EXPECT_EQ(carol.virtualdir, "Music=/srv/music;");
    EXPECT_TRUE(carol.allow_upload);
    EXPECT_FALSE(carol.allow_deletefile);
    EXPECT_EQ(carol.uploadspeed, 2500);
    EXPECT_EQ(carol.downloadspeed, 2500);
    // Apply writes accounts.list into the data folder.
    EXPECT_TRUE(std::filesystem::exists(DataFile("accounts.list")));
    Tick();
    EXPECT_TRUE(fWindows.Main->Brix_richedit1->toPlainText().endsWith("> User carol added."));
    ASSERT_EQ(fWindows.Main->Brix_listbox1->count(), 1);

    // The same name again: refused with the box, nothing added.
    WhenShown(editor, [editor] { FillAndApply(editor, "carol", "other", "Second"); });
    QTest::mouseClick(fWindows.Main->Brix_grbutton3, Qt::LeftButton);
    const QList<TShownMessage> shown = TakeShownMessages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].Kind, TMessageKind::kError);
    EXPECT_EQ(shown[0].Text, "Failed to add user");
    // The first account keeps its nick; the refused apply changed nothing.
    EXPECT_EQ(AccountCount(), 1);
    EXPECT_EQ(GetAccountByIndex(0).nick, "Carol");

    // Cancel changes nothing.
    WhenShown(editor, [editor] {
        QTest::keyClicks(editor->Username, "dave");
        QTest::mouseClick(editor->Brix_grbutton1, Qt::LeftButton);
    });
    QTest::mouseClick(fWindows.Main->Brix_grbutton3, Qt::LeftButton);
    EXPECT_EQ(AccountCount(), 1);
}

TEST_F(UserAccounts, ModifyingKeepsAnEmptyPasswordAndTakesAGeneratedOne) {
    Open();
    // Added straight to the store; the tick puts it in the main window's list, so row 0 can be
    // chosen.
    AddTestAccount("erin", "first-pass", "Erin");
    Tick();
    Tf_usereditor* editor = fWindows.UserEditor;
    fWindows.Main->Brix_listbox1->setCurrentRow(0);
    const std::string storedBefore = GetAccountByIndex(0).pass;

    WhenShown(editor, [editor] {
        EXPECT_EQ(editor->Username->text(), "erin");
        // The editor shows no stored password. Applying with the field empty keeps the stored hash
        // unchanged.
        EXPECT_EQ(editor->Password->text(), "");
        editor->Nickname->setText("Erin B.");
        QTest::mouseClick(editor->Brix_grbutton8, Qt::LeftButton);
    });
    // Brix_grbutton4 opens the editor for the selected row.
    QTest::mouseClick(fWindows.Main->Brix_grbutton4, Qt::LeftButton);
    TUserData erin = GetAccountByIndex(0);
    EXPECT_EQ(erin.nick, "Erin B.");
    EXPECT_EQ(erin.pass, storedBefore);
    Tick();
    EXPECT_TRUE(fWindows.Main->Brix_richedit1->toPlainText().endsWith("> User erin modified."));

    QString generated;
    WhenShown(editor, [editor, &generated] {
        QTest::mouseClick(editor->Brix_grbutton6, Qt::LeftButton);  // Generate
        generated = editor->Password->text();
        QTest::mouseClick(editor->Brix_grbutton8, Qt::LeftButton);
    });
    QTest::mouseClick(fWindows.Main->Brix_grbutton4, Qt::LeftButton);
    // Generate gives four letters followed by four digits.
    ASSERT_TRUE(QRegularExpression("^[A-Za-z]{4}[0-9]{4}$").match(generated).hasMatch()) << generated.toStdString();
    erin = GetAccountByIndex(0);
    EXPECT_TRUE(VerifyPassword(generated.toStdString(), erin.pass));
    // The new hash replaced the old one, so the first password no longer matches.
    EXPECT_FALSE(VerifyPassword("first-pass", erin.pass));

    // Delete takes the name from the row and asks nothing.
    QTest::mouseClick(fWindows.Main->Brix_grbutton5, Qt::LeftButton);
    EXPECT_EQ(AccountCount(), 0);
    Tick();
    EXPECT_TRUE(fWindows.Main->Brix_richedit1->toPlainText().endsWith("> User erin removed."));
    EXPECT_TRUE(TakeShownMessages().isEmpty());
}

TEST_F(UserAccounts, AnAccountRowTurnsNormalAfterAWebLogin) {
    Open(0);
    AddTestAccount("frank", "pw-frank", "Frank");
    AddTestAccount("gina", "pw-gina", "Gina");
    // Brix_grbutton2 starts the server on the free port chosen by Open(0).
    QTest::mouseClick(fWindows.Main->Brix_grbutton2, Qt::LeftButton);
    ASSERT_TRUE(fLifecycle.Active());
    Tick();
    QListWidget* list = fWindows.Main->Brix_listbox1;
    ASSERT_EQ(list->count(), 2);
    // Before any login, both rows carry the disabled marker.
    EXPECT_TRUE(IsDisabledRow(list->item(0)->text().toStdString()));
    EXPECT_TRUE(IsDisabledRow(list->item(1)->text().toStdString()));

    const std::string answer = PostLogin(fLifecycle.BoundPort(), "frank", "pw-frank");
    // Only the start of the status line is checked: the answer must begin with HTTP/1.
    ASSERT_EQ(answer.rfind("HTTP/1.", 0), 0u) << answer;
    Tick();
    const std::string frank = list->item(0)->text().toStdString();
    EXPECT_FALSE(IsDisabledRow(frank)) << frank;
    // After the login the row shows the client address in column 0 and something other than "-" in
    // column 3.
    EXPECT_EQ(RowColumn(frank, 0), "127.0.0.1");
    EXPECT_NE(RowColumn(frank, 3), "-");
    // Gina never logged in, so her row stays disabled.
    EXPECT_TRUE(IsDisabledRow(list->item(1)->text().toStdString()));
    EXPECT_EQ(fWindows.Main->StatusBar1->text(), "1 clients");
    // With one client, the first status bar takes a different colour from the running one.
    EXPECT_EQ(fWindows.Main->StatusBar1->palette().color(QPalette::Window), QColor(166, 202, 240));
    EXPECT_EQ(fWindows.Main->TrayHint(), "Quillmoor\nRUNNING, (1 clients\n");
}

}  // namespace
}  // namespace qm::test
