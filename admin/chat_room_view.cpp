/*
 * Shows one chat room at a time. Each showing fills the drop-down with room names from a snapshot.
 * A one-second timer rebuilds the member list and the whole conversation for whatever room text
 * the drop-down holds, doing nothing while the window is hidden or no room is named. Send posts
 * the message field's text to that room as "admin", and the next tick shows it.
 */
#include "admin/chat_room_view.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "admin/dialog_widgets.h"
#include "admin/log_view.h"
#include "admin/row_list.h"
#include "chat/chat_rooms.h"

namespace qm {
namespace {

// These colour the time, sender and message parts of each conversation line; the joining ", " and
// "> " are drawn black.
const QColor kTimeColour(0, 128, 0);
const QColor kSenderColour(255, 0, 0);
const QColor kMessageColour(0, 0, 128);
const QColor kPlainColour(0, 0, 0);

// Takes the part of s before sep (and sep itself) off s; false when s does
// not hold sep.
bool TakePart(QString& s, const QString& sep, QString& part) {
    // Example with sep "#": s "a#b#c" gives part "a" and leaves "b#c"; for s "abc" it returns
    // false and leaves s and part untouched.
    const int at = s.indexOf(sep);
    if (at < 0) return false;
    part = s.left(at);
    s.remove(0, at + sep.size());
    return true;
}

}  // namespace

Tf_chat_room_view::Tf_chat_room_view(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("f_chat_room_view"));
    setWindowTitle(QStringLiteral("Chat Room View"));

    Label1 = new QLabel(QStringLiteral("Select Room:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // Editable with NoInsert: a typed room name becomes the current text but is never added to the
    // list.
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    auto* talk = new QWidget(splitter);
    auto* talkLayout = new QVBoxLayout(talk);
    talkLayout->setContentsMargins(0, 0, 0, 0);
    Label3 = new QLabel(QStringLiteral("Conversation:"), talk);
    Label3->setObjectName(QStringLiteral("Label3"));
    RichEdit1 = new QTextEdit(talk);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setReadOnly(true);
    RichEdit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    talkLayout->addWidget(Label3);
    talkLayout->addWidget(RichEdit1, 1);
    auto* people = new QWidget(splitter);
    auto* peopleLayout = new QVBoxLayout(people);
    peopleLayout->setContentsMargins(0, 0, 0, 0);
    Label4 = new QLabel(QStringLiteral("Users:"), people);
    Label4->setObjectName(QStringLiteral("Label4"));
    Brix_Listbox1 = new QListWidget(people);
    Brix_Listbox1->setObjectName(QStringLiteral("Brix_Listbox1"));
    UseRowDelegate(Brix_Listbox1, TDisabledLook{QColor(128, 128, 128), false, true});
    peopleLayout->addWidget(Label4);
    peopleLayout->addWidget(Brix_Listbox1, 1);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);

    Label2 = new QLabel(QStringLiteral("Message:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Brix_edit1 = MakeEdit(QStringLiteral("Brix_edit1"), this);
    Brix_grbutton_Cancel = MakeButton(QStringLiteral("Brix_grbutton_Cancel"), QStringLiteral("Send"), this);

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(Label1);
    top->addWidget(ComboBox1, 1);
    layout->addLayout(top);
    layout->addWidget(splitter, 1);
    layout->addWidget(Label2);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(Brix_edit1, 1);
    bottom->addWidget(Brix_grbutton_Cancel);
    layout->addLayout(bottom);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // The timer ticks once a second from construction for the dialog's whole life, so Timer1Timer
    // itself must skip the work while the window is hidden.
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, &Tf_chat_room_view::Timer1Timer);
    connect(Brix_grbutton_Cancel, &QPushButton::clicked, this, &Tf_chat_room_view::Brix_grbutton_CancelClick);
    Timer1->start();

    resize(600, 420);
}

void Tf_chat_room_view::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormActivate();
}

void Tf_chat_room_view::FormActivate() {
    std::vector<std::string> rows;
    ChatRoomsSnapshot(rows, kRowSeparator);
    QStringList names;
    // A room's name is its row up to the first kRowSeparator, or the whole row when the row has
    // none.
    for (const std::string& row : rows) names.append(QString::fromStdString(row.substr(0, row.find(kRowSeparator))));
    const int noted = ComboBox1->currentIndex();
    ComboBox1->clear();
    ComboBox1->addItems(names);
    // The choice is kept by index, not by name; when that index is gone the first room is chosen,
    // and with no rooms the text is emptied.
    if (noted >= 0 && noted < ComboBox1->count()) {
        ComboBox1->setCurrentIndex(noted);
    } else if (ComboBox1->count() > 0) {
        ComboBox1->setCurrentIndex(0);
    } else {
        ComboBox1->setEditText(QString());
    }
}

void Tf_chat_room_view::Brix_grbutton_CancelClick() {
    // The room is the drop-down's current text, typed or chosen, so it may name a room that is not
    // listed.
    AddChatMessage(ComboBox1->currentText().toStdString(), "admin", Brix_edit1->text().toStdString(),
                   kChatMessageSeparator);
}

void Tf_chat_room_view::Timer1Timer() {
    try {
        const QString room = ComboBox1->currentText();
        if (!isVisible() || room.isEmpty()) return;
        std::vector<std::string> members;
        // An unknown room empties both views rather than leaving another room's conversation on
        // screen.
        if (!ChatUsersGet(room.toStdString(), members)) {
            RichEdit1->clear();
            Brix_Listbox1->clear();
            return;
        }
        std::vector<std::string> rows;
        for (const std::string& member : members) {
            // Inactive members get the kDisabledRowMarker prefix, so the row list can show them
            // differently from active ones.
            rows.push_back(IsActiveChatUser(member) ? member : kDisabledRowMarker + member);
        }
        RefillRows(Brix_Listbox1, rows);

        std::vector<std::string> lines;
        GetChatMessages(room.toStdString(), lines);
        // The whole text is rebuilt on each tick, with updates off meanwhile, so the view does not
        // repaint once for every inserted piece.
        RichEdit1->setUpdatesEnabled(false);
        RichEdit1->clear();
        QTextCursor cursor(RichEdit1->document());
        cursor.beginEditBlock();
        const QString separator = QString::fromLatin1(kChatMessageSeparator);
        bool first = true;
        for (const std::string& line : lines) {
            // A new block goes before each line except the first, so no empty line trails the
            // text.
            if (!first) cursor.insertBlock();
            first = false;
            QString s = QString::fromStdString(line);
            QString part;
            if (TakePart(s, separator, part)) InsertColoured(cursor, part, kTimeColour);
            // The ", " and "> " joints are written even when a part is missing.
            InsertColoured(cursor, QStringLiteral(", "), kPlainColour);
            if (TakePart(s, separator, part)) InsertColoured(cursor, part, kSenderColour);
            InsertColoured(cursor, QStringLiteral("> "), kPlainColour);
            // The message ends at the last "|", whether or not a space follows.
            const int end = s.indexOf(QLatin1Char('|'));
            if (end >= 0) InsertColoured(cursor, s.left(end), kMessageColour);
        }
        cursor.endEditBlock();
        RichEdit1->setUpdatesEnabled(true);
        // Each tick ends scrolled to the bottom, so the newest message stays in view.
        RichEdit1->moveCursor(QTextCursor::End);
        RichEdit1->ensureCursorVisible();
    } catch (...) {
        // A failed refresh is tried again at the next tick.
    }
}

}  // namespace qm
