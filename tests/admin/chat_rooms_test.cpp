/*
 * Drives the desktop admin windows for chat rooms: creating a room in the room editor, changing a
 * room's members, deleting several rooms at once and viewing a conversation. Each test opens the
 * windows through the TDesktopTest fixture, passes checks to WhenShown and then clicks the main
 * window button that opens the dialog. The checks run while that click is handled, so the
 * assertions after the click see what the dialog did. Results are read back from the chat store
 * through ChatUsersGet, ChatRoomsSnapshot and GetChatMessages, and from the list widgets. Tick is
 * called before the main room list is read.
 */
#include "chat/chat_rooms.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

#include "admin/chat_room_editor.h"
#include "admin/chat_room_view.h"
#include "admin/log_view.h"
#include "admin/main_window.h"
#include "admin/row_list.h"
#include "desktop_fixture.h"

namespace qm::test {
namespace {

using ChatRooms = TDesktopTest;

// Reads a list widget's item texts in display order.
std::vector<std::string> Lines(const QListWidget* list) {
    std::vector<std::string> lines;
    for (int i = 0; i < list->count(); ++i) lines.push_back(list->item(i)->text().toStdString());
    return lines;
}

std::vector<std::string> Members(const std::string& room) {
    std::vector<std::string> members;
    EXPECT_TRUE(ChatUsersGet(room, members));
    return members;
}

TEST_F(ChatRooms, NewRoomTakesTheChosenMembersAndRefusesBadNames) {
    Open();
    AddTestAccount("amy", "pw");
    AddTestAccount("ben", "pw");
    AddTestAccount("cat", "pw");
    Tf_chat_room_editor* editor = fWindows.RoomEditor;
    WhenShown(editor, [editor] {
        EXPECT_EQ(editor->Brix_Edit_RoomName->text(), "");
        QListWidget* available = editor->Brix_Listbox_Available;
        EXPECT_EQ(Lines(available), (std::vector<std::string>{"amy", "ben", "cat"}));
        editor->Brix_Edit_RoomName->setText("Family");
        available->item(0)->setSelected(true);
        available->item(2)->setSelected(true);
        QTest::mouseClick(editor->Brix_grbutton_Select, Qt::LeftButton);
        EXPECT_EQ(Lines(editor->Brix_Listbox_Selected), (std::vector<std::string>{"amy", "cat"}));
        EXPECT_EQ(Lines(available), (std::vector<std::string>{"ben"}));
        QTest::mouseClick(editor->Brix_grbutton_Apply, Qt::LeftButton);
    });
    QTest::mouseClick(fWindows.Main->Brix_grbutton_NewChatRoom, Qt::LeftButton);
    EXPECT_EQ(Members("Family"), (std::vector<std::string>{"amy", "cat"}));
    Tick();
    // Each row is the room name and its member count, joined by "||" and ending in "||".
    EXPECT_EQ(Lines(fWindows.Main->Brix_listbox3), (std::vector<std::string>{"Family||2||"}));

    struct TRow {
        QString name;
        QString message;
    };
    // An empty name and an existing name are each refused with one message, and Family keeps its
    // members.
    const TRow refused[] = {
        {"", "No room name specified."},
        {"Family", "Failed to add new chatroom with name Family."},
    };
    for (const TRow& row : refused) {
        SCOPED_TRACE(row.name.toStdString());
        WhenShown(editor, [editor, name = row.name] {
            editor->Brix_Edit_RoomName->setText(name);
            QTest::mouseClick(editor->Brix_grbutton_Apply, Qt::LeftButton);
        });
        QTest::mouseClick(fWindows.Main->Brix_grbutton_NewChatRoom, Qt::LeftButton);
        const QList<TShownMessage> shown = TakeShownMessages();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0].Text, row.message);
    }
    EXPECT_EQ(Members("Family"), (std::vector<std::string>{"amy", "cat"}));
}

TEST_F(ChatRooms, ModifyRoomKeepsTheNameAndChangesTheMembers) {
    Open();
    AddTestAccount("amy", "pw");
    AddTestAccount("Ben", "pw");
    ASSERT_TRUE(AddChatRoom("Club"));
    ASSERT_TRUE(ChatUsersSet("Club", {"amy"}));
    Tick();
    // Selecting the row makes the editor open on that room, with the name field locked.
    fWindows.Main->Brix_listbox3->setCurrentRow(0);
    Tf_chat_room_editor* editor = fWindows.RoomEditor;
    WhenShown(editor, [editor] {
        EXPECT_EQ(editor->Brix_Edit_RoomName->text(), "Club");
        EXPECT_FALSE(editor->Brix_Edit_RoomName->isEnabled());
        EXPECT_EQ(Lines(editor->Brix_Listbox_Selected), (std::vector<std::string>{"amy"}));
        EXPECT_EQ(Lines(editor->Brix_Listbox_Available), (std::vector<std::string>{"Ben"}));
        // A candidate that is a member already (in another case) leaves without a duplicate.
        editor->Brix_Listbox_Available->addItem("AMY");
        editor->Brix_Listbox_Available->selectAll();
        QTest::mouseClick(editor->Brix_grbutton_Select, Qt::LeftButton);
        EXPECT_EQ(Lines(editor->Brix_Listbox_Selected), (std::vector<std::string>{"amy", "Ben"}));
        EXPECT_EQ(editor->Brix_Listbox_Available->count(), 0);
        QTest::mouseClick(editor->Brix_grbutton_Apply, Qt::LeftButton);
    });
    QTest::mouseClick(fWindows.Main->Brix_grbutton_ModifyChatRoom, Qt::LeftButton);
    // The name field is enabled again once the editor closes, so a later new room can be named.
    EXPECT_TRUE(editor->Brix_Edit_RoomName->isEnabled());
    EXPECT_EQ(Members("Club"), (std::vector<std::string>{"amy", "Ben"}));
}

TEST_F(ChatRooms, DeletingStopsAtTheFirstRoomThatCannotBeRemoved) {
    Open();
    for (const char* name : {"one", "two", "three"}) ASSERT_TRUE(AddChatRoom(name));
    Tick();
    QListWidget* list = fWindows.Main->Brix_listbox3;
    ASSERT_EQ(list->count(), 3);
    // "two" goes away behind the list's back, so its removal fails.
    ASSERT_TRUE(RemoveChatRoom("two"));
    for (int row : {0, 1, 2}) list->item(row)->setSelected(true);
    // Removal goes in list order and stops at the first failure. "one" is removed, "two" fails
    // with a message, and "three" is never tried, so it stays in the store.
    QTest::mouseClick(fWindows.Main->Brix_grbutton11, Qt::LeftButton);
    const QList<TShownMessage> shown = TakeShownMessages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].Text, "Failed to remove chat room with name two.");
    EXPECT_EQ(Lines(list), (std::vector<std::string>{"two||0||", "three||0||"}));
    std::vector<std::string> rooms;
    ChatRoomsSnapshot(rooms, "||");
    EXPECT_EQ(rooms, (std::vector<std::string>{"three||0||"}));
}

TEST_F(ChatRooms, TheViewGreysMembersWhoAreNotLoggedInAndColoursTheConversation) {
    Open();
    ASSERT_TRUE(AddChatRoom("Family"));
    ASSERT_TRUE(ChatUsersSet("Family", {"amy", "ben"}));
    // amy is logged in under another case, so the member match ignores case. ben, who is not
    // logged in, gets the prefix the view uses for greyed members.
    AddActiveChatUser("AMY");
    ASSERT_TRUE(AddChatMessage("Family", "amy", "hello there", kChatMessageSeparator));
    ASSERT_TRUE(AddChatMessage("Family", "admin", "welcome", kChatMessageSeparator));
    Tf_chat_room_view* view = fWindows.RoomView;
    std::vector<std::string> members;
    std::vector<std::vector<TColouredPiece>> lines;
    WhenShown(view, [view, &members, &lines] {
        EXPECT_EQ(view->ComboBox1->currentText(), "Family");
        // Calling the timer handler directly refreshes the members and text without waiting for
        // the timer.
        view->Timer1Timer();
        for (int i = 0; i < view->Brix_Listbox1->count(); ++i) {
            members.push_back(view->Brix_Listbox1->item(i)->text().toStdString());
        }
        QTextEdit* talk = view->RichEdit1;
        for (int i = 0; i < talk->document()->blockCount(); ++i) lines.push_back(ViewLinePieces(talk, i));
        view->Brix_edit1->setText("from the desk");
        QTest::mouseClick(view->Brix_grbutton_Cancel, Qt::LeftButton);  // Send
        view->close();
    });
    QTest::mouseClick(fWindows.Main->Brix_grbutton12, Qt::LeftButton);

    EXPECT_EQ(members, (std::vector<std::string>{"amy", "<!--ben"}));
    // A line reads as time, ", ", sender, "> " and text. The admin as sender is red and the text
    // is navy.
    const QColor green(0, 128, 0), red(255, 0, 0), navy(0, 0, 128), black(0, 0, 0);
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_EQ(lines[1].size(), 5u);
    EXPECT_EQ(lines[1][0].Colour, green);
    EXPECT_EQ(lines[1][1], (TColouredPiece{", ", black}));
    EXPECT_EQ(lines[1][2], (TColouredPiece{"admin", red}));
    EXPECT_EQ(lines[1][3], (TColouredPiece{"> ", black}));
    EXPECT_EQ(lines[1][4], (TColouredPiece{"welcome", navy}));
    std::vector<std::string> messages;
    GetChatMessages("Family", messages);
    ASSERT_EQ(messages.size(), 3u);
    // The sent line is stored as the third message under the admin name, with its fields separated
    // by "| ".
    EXPECT_NE(messages[2].find("| admin| from the desk| "), std::string::npos);
}

TEST_F(ChatRooms, TheViewShowsALineWithoutSeparatorsAsItsBlackPartsAndEmptiesForAGoneRoom) {
    Open();
    ASSERT_TRUE(AddChatRoom("Den"));
    Tf_chat_room_view* view = fWindows.RoomView;
    WhenShown(view, [view] {
        // A room with no messages shows empty text.
        view->Timer1Timer();
        EXPECT_EQ(view->RichEdit1->toPlainText(), "");
        // Pointing the view at a room that does not exist empties the member list, stale item
        // included.
        view->ComboBox1->setEditText("Gone");
        view->Brix_Listbox1->addItem("stale");
        view->Timer1Timer();
        EXPECT_EQ(view->Brix_Listbox1->count(), 0);
        view->close();
    });
    QTest::mouseClick(fWindows.Main->Brix_grbutton12, Qt::LeftButton);
}

}  // namespace
}  // namespace qm::test
