/*
 * Lets the main window edit which accounts belong to a chat room. The room's members sit in the
 * left list and every other account in the right one; Select and Remove move the marked names
 * between the lists. Each showing resets Execute and rebuilds both lists for the room name set
 * before the show. Apply sets Execute and closes, Cancel only closes, and the caller then reads
 * Execute and SelectedUsers.
 */
#include "admin/chat_room_editor.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include "accounts/accounts.h"
#include "admin/dialog_service.h"
#include "admin/dialog_widgets.h"
#include "admin/window_positions.h"
#include "chat/chat_rooms.h"
#include "util/text_search.h"

namespace qm {
namespace {

// The constructor reads the window's place under this section and the destructor writes it there,
// so both must use the same key for the place to carry over.
constexpr const char* kPlaceSection = "ChatRoomEditor";

QListWidget* MakeList(const QString& name, QWidget* parent) {
    auto* list = new QListWidget(parent);
    list->setObjectName(name);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    return list;
}

// Compares LowerCaseText of both sides, one item at a time; e.g. "Ann" matches an item "ann". An
// empty list gives false.
bool ContainsIgnoringCase(const QListWidget* list, const QString& text) {
    const std::string folded = LowerCaseText(text.toStdString());
    for (int i = 0; i < list->count(); ++i) {
        if (LowerCaseText(list->item(i)->text().toStdString()) == folded) return true;
    }
    return false;
}

// Moves the marked lines of from to the end of to, in their order; a line
// that to already holds (ignoring case) leaves from without a duplicate.
void MoveMarked(QListWidget* from, QListWidget* to) {
    // i advances only past unmarked items: taking item i shifts the next one into row i, so the
    // loop reads the same row again after each removal.
    for (int i = 0; i < from->count();) {
        QListWidgetItem* item = from->item(i);
        if (!item->isSelected()) {
            ++i;
            continue;
        }
        if (!ContainsIgnoringCase(to, item->text())) {
            to->addItem(item->text());
            // Makes the moved name the current row without selecting it (NoUpdate), so the target
            // list shows where it landed and keeps its existing marks.
            to->setCurrentRow(to->count() - 1, QItemSelectionModel::NoUpdate);
        }
        // The item is removed even when it was skipped as a duplicate, so a move never leaves it
        // behind in from.
        delete from->takeItem(i);
    }
}

}  // namespace

Tf_chat_room_editor::Tf_chat_room_editor(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("f_chat_room_editor"));
    setWindowTitle(QStringLiteral("Chat Room Editor"));
    setStyleSheet(QStringLiteral("QDialog { background: white; }"));

    Label1 = new QLabel(QStringLiteral("Room Name:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Brix_Edit_RoomName = MakeEdit(QStringLiteral("Brix_Edit_RoomName"), this);
    Label2 = new QLabel(QStringLiteral("Users allowed to enter this room:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Brix_grbutton_Select = MakeButton(QStringLiteral("Brix_grbutton_Select"), QStringLiteral("< Select"), this);
    Brix_grbutton_Remove = MakeButton(QStringLiteral("Brix_grbutton_Remove"), QStringLiteral("Remove >"), this);
    Brix_grbutton_Apply = MakeButton(QStringLiteral("Brix_grbutton_Apply"), QStringLiteral("Apply"), this);
    Brix_grbutton_Cancel = MakeButton(QStringLiteral("Brix_grbutton_Cancel"), QStringLiteral("Cancel"), this);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    Brix_Listbox_Selected = MakeList(QStringLiteral("Brix_Listbox_Selected"), splitter);
    auto* middle = new QWidget(splitter);
    auto* middleLayout = new QVBoxLayout(middle);
    middleLayout->addStretch(1);
    middleLayout->addWidget(Brix_grbutton_Select);
    middleLayout->addWidget(Brix_grbutton_Remove);
    middleLayout->addStretch(1);
    Brix_Listbox_Available = MakeList(QStringLiteral("Brix_Listbox_Available"), splitter);
    // Only the two lists stretch (splitter children 0 and 2); the button column between them keeps
    // its size.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(2, 1);

    auto* layout = new QVBoxLayout(this);
    auto* name = new QHBoxLayout;
    name->addWidget(Label1);
    name->addWidget(Brix_Edit_RoomName, 1);
    layout->addLayout(name);
    layout->addWidget(Label2);
    layout->addWidget(splitter, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Brix_grbutton_Apply);
    buttons->addStretch(1);
    buttons->addWidget(Brix_grbutton_Cancel);
    layout->addLayout(buttons);

    connect(Brix_grbutton_Select, &QPushButton::clicked, this, &Tf_chat_room_editor::Brix_grbutton_SelectClick);
    connect(Brix_grbutton_Remove, &QPushButton::clicked, this, &Tf_chat_room_editor::Brix_grbutton_RemoveClick);
    connect(Brix_grbutton_Apply, &QPushButton::clicked, this, &Tf_chat_room_editor::Brix_grbutton_ApplyClick);
    connect(Brix_grbutton_Cancel, &QPushButton::clicked, this, &Tf_chat_room_editor::Brix_grbutton_CancelClick);

    // This is the default size, set before ReadWindowPlace so that a stored place is applied over
    // it.
    resize(480, 360);
    ReadWindowPlace(this, kPlaceSection);
}

Tf_chat_room_editor::~Tf_chat_room_editor() { WriteWindowPlace(this, kPlaceSection, true); }

void Tf_chat_room_editor::showEvent(QShowEvent* event) {
    // Cleared before every showing, so an Apply from an earlier showing is not read as this one's.
    Execute = false;
    QDialog::showEvent(event);
    // Runs after the base event, so the lists are rebuilt for whatever room name the caller set
    // before showing.
    UpdateVisibleData();
}

std::vector<std::string> Tf_chat_room_editor::SelectedUsers() const {
    std::vector<std::string> users;
    for (int i = 0; i < Brix_Listbox_Selected->count(); ++i) {
        users.push_back(Brix_Listbox_Selected->item(i)->text().toStdString());
    }
    return users;
}

void Tf_chat_room_editor::UpdateVisibleData() {
    Brix_Listbox_Selected->clear();
    const QString room = Brix_Edit_RoomName->text();
    std::vector<std::string> members;
    // With an empty name no room is looked up, no member is listed and every account lands in the
    // available list.
    if (!room.isEmpty()) {
        if (!ChatUsersGet(room.toStdString(), members)) {
            ShowMessageBox(this, TMessageKind::kError,
                           QStringLiteral("Failed to locate chat room named ") + room + QStringLiteral("."));
        }
        for (const std::string& member : members) Brix_Listbox_Selected->addItem(QString::fromStdString(member));
    }
    // The names are read account by account rather than through the account
    // rows, which would clear the accounts' change mark before the main
    // window's list has seen the change.
    std::vector<std::string> names;
    const int32_t count = AccountCount();
    for (int32_t i = 0; i < count; ++i) names.push_back(GetAccountByIndex(i).user);
    QStringList candidates;
    for (const std::string& name : names) {
        const std::string folded = LowerCaseText(name);
        bool member = false;
        // The membership check ignores case; e.g. a member "Bob" keeps the account "bob" out of
        // the available list.
        for (const std::string& m : members) member = member || LowerCaseText(m) == folded;
        if (!member) candidates.append(QString::fromStdString(name));
    }
    // The current row is kept by position, not by name: if row 3 was current and at least 4 names
    // remain, row 3 is current again, whatever name now sits there.
    const int noted = Brix_Listbox_Available->currentRow();
    Brix_Listbox_Available->clear();
    Brix_Listbox_Available->addItems(candidates);
    if (noted >= 0 && noted < Brix_Listbox_Available->count()) Brix_Listbox_Available->setCurrentRow(noted);
}

void Tf_chat_room_editor::Brix_grbutton_SelectClick() { MoveMarked(Brix_Listbox_Available, Brix_Listbox_Selected); }

void Tf_chat_room_editor::Brix_grbutton_RemoveClick() { MoveMarked(Brix_Listbox_Selected, Brix_Listbox_Available); }

void Tf_chat_room_editor::Brix_grbutton_ApplyClick() {
    // Set before close, so it is already true when the caller's modal run returns.
    Execute = true;
    close();
}

void Tf_chat_room_editor::Brix_grbutton_CancelClick() { close(); }

}  // namespace qm
