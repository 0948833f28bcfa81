/*
 * Builds the server's administration window and keeps it in step with the running server. The
 * constructor creates four tab pages (log, user accounts, chat rooms, transfers), the status bar,
 * two context menus, a one-second timer and, where the platform has one, a tray icon. It then
 * starts the server lifecycle and restores the saved window place. The timer starts on activation.
 * On each tick the queued log lines go to the log file, the view and the status bar; the server
 * state and statistics are redrawn; and lists whose data changed are refilled. The window deletes
 * the dialogs handed to SetDialogs, and its destructor also shuts the server down and saves
 * positions.
 */
#include "admin/main_window.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <string>
#include <utility>
#include <vector>

#include "accounts/accounts.h"
#include "accounts/accounts_file.h"
#include "admin/chat_room_editor.h"
#include "admin/chat_room_view.h"
#include "admin/dialog_service.h"
#include "admin/drawn_pictures.h"
#include "admin/log_view.h"
#include "admin/row_list.h"
#include "admin/settings_dialog.h"
#include "admin/update_dialog.h"
#include "admin/user_editor.h"
#include "admin/window_positions.h"
#include "chat/chat_rooms.h"
#include "log/log_file.h"
#include "log/log_list.h"
#include "platform/ini/ini_file.h"
#include "platform/shell/open_folder.h"
#include "settings/settings.h"
#include "statistics/statistics.h"
#include "transfers/transfer_list.h"
#include "util/file_system.h"
#include "util/number_text.h"
#include "util/web_address.h"

namespace qm {
namespace {

// Section of the positions file that holds the window's place, the column widths and the active
// page.
constexpr const char* kPlaceSection = "main";
// Status panel background while the server runs without clients; kSkyBlue is used while clients
// are connected.
const QColor kMoneyGreen(192, 220, 192);
const QColor kSkyBlue(166, 202, 240);
// 30 / 1440 is about 0.0208. It is compared with differences of TDateTime values, which count
// days.
constexpr double kStatisticsSaveInterval = 30.0 / (24 * 60);  // 30 minutes in days

QString Text(const std::string& text) { return QString::fromStdString(text); }

QPushButton* MakePanelButton(const QString& name, const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(30);
    return button;
}

// The coloured column on the left of every page.
QFrame* MakeLeftPanel(QWidget* parent) {
    auto* panel = new QFrame(parent);
    // The stylesheet rules QFrame[leftPanel="true"] match this dynamic property, and the panel's
    // buttons and labels take their colours from those rules.
    panel->setProperty("leftPanel", true);
    panel->setFixedWidth(168);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(10, 12, 10, 12);
    column->setSpacing(8);
    return panel;
}

// Each row list has alternating row colours and no frame of its own; HeaderOverList supplies the
// frame.
QListWidget* MakeRowList(const QString& name, QWidget* parent) {
    auto* list = new QListWidget(parent);
    list->setObjectName(name);
    list->setFrameShape(QFrame::NoFrame);
    list->setAlternatingRowColors(true);
    return list;
}

// A page of the window: the coloured column on the left, for the page's
// buttons, and the rest of the row for its content.
struct TPanelPage {
    QWidget* Page;
    QHBoxLayout* Row;
    QFrame* Panel;
    QVBoxLayout* Column;
};

// The page is created without a parent; addTab later gives it one, and the panel has a fixed width
// of 168 pixels.
TPanelPage MakePanelPage() {
    TPanelPage p;
    p.Page = new QWidget;
    p.Row = new QHBoxLayout(p.Page);
    p.Row->setContentsMargins(0, 0, 0, 0);
    p.Row->setSpacing(0);
    p.Panel = MakeLeftPanel(p.Page);
    // MakeLeftPanel always installs a QVBoxLayout on the panel, so this cast holds.
    p.Column = static_cast<QVBoxLayout*>(p.Panel->layout());
    p.Row->addWidget(p.Panel);
    return p;
}

// A header over its list, framed as one control.
QWidget* HeaderOverList(QHeaderView* header, QListWidget* list, QWidget* parent) {
    auto* box = new QFrame(parent);
    box->setFrameShape(QFrame::StyledPanel);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    // Reparenting puts the header and the list under the framed box, so both are laid out and
    // deleted with it.
    header->setParent(box);
    list->setParent(box);
    column->addWidget(header);
    column->addWidget(list, 1);
    return box;
}

// Fills the rest of a page's row with the list under its header.
void AddListSide(QHBoxLayout* row, QHeaderView* header, QListWidget* list, QWidget* page) {
    auto* right = new QVBoxLayout;
    right->setContentsMargins(8, 8, 8, 8);
    right->addWidget(HeaderOverList(header, list, page));
    // A stretch of 1 lets the list take all the width beside the fixed panel.
    row->addLayout(right, 1);
}

// The column widths the window keeps, each under the keys
// "<prefix><section>w".
std::vector<std::pair<QHeaderView*, std::string>> StoredHeaders(const Tf_quillmoor& window) {
    // Only these two headers are saved and restored. For example, the width of HeaderControl1's
    // section 0 is stored under "hc1s0w".
    return {{window.HeaderControl1, "hc1s"}, {window.HeaderControl2, "hc2s"}};
}

// The selectors depend on the object names Banner, Brix_label2 and StatusBar1 and on the leftPanel
// and caption properties set in this file; renaming any of them drops its styling.
const char* kWindowStyle = R"(
QFrame[leftPanel="true"] {
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #2c5f7c, stop:1 #173a52);
}
QFrame[leftPanel="true"] QPushButton {
  color: white; text-align: left; padding: 5px 10px;
  border: 1px solid #12303f; border-radius: 4px;
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #4a8db0, stop:1 #2f6f92);
}
QFrame[leftPanel="true"] QPushButton:hover {
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #5ea6cb, stop:1 #3a82a8);
}
QFrame[leftPanel="true"] QPushButton:pressed { background: #23597a; }
QFrame[leftPanel="true"] QLabel { color: white; }
QFrame[leftPanel="true"] QLabel[caption="true"] { color: #bcd7e6; }
QFrame#Banner {
  background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #ffffff, stop:1 #dcebf3);
  border-bottom: 1px solid #b9cfdb;
}
QLabel#Brix_label2 { color: #1d4e6b; }
QLabel#StatusBar1 { padding: 1px 8px; }
)";

}  // namespace

Tf_quillmoor::Tf_quillmoor(TServerLifecycle& lifecycle, const TStartupOptions& options, QWidget* parent)
    : QMainWindow(parent), fStartServer(options.StartServer), fLifecycle(lifecycle) {
    setObjectName(QStringLiteral("f_quillmoor"));
    setWindowTitle(QStringLiteral("Quillmoor"));
    setWindowIcon(ApplicationIcon());
    setMinimumSize(640, 300);
    setStyleSheet(QString::fromLatin1(kWindowStyle));

    // Tabs are added in build order, so page indices 0 to 3 are log, accounts, rooms and
    // transfers; the stored "activepage" index depends on that order.
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setTabPosition(QTabWidget::South);
    PageControl1->setDocumentMode(true);
    setCentralWidget(PageControl1);
    // The pages must be built first, because the code below uses Brix_richedit1, Label2 and Label6
    // to Label12, which are created here.
    BuildLogPage();
    BuildAccountsPage();
    BuildRoomsPage();
    BuildTransfersPage();

    Brix_statusbar1 = new QStatusBar(this);
    Brix_statusbar1->setObjectName(QStringLiteral("Brix_statusbar1"));
    StatusBar1 = new QLabel(QStringLiteral("Stopped"), Brix_statusbar1);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setMinimumWidth(110);
    // Filling the background lets the Window colour set by SetStatusColour show behind the text.
    StatusBar1->setAutoFillBackground(true);
    StatusBar1->setFrameShape(QFrame::Panel);
    StatusBar1->setFrameShadow(QFrame::Sunken);
    StatusBar2 = new QLabel(Brix_statusbar1);
    StatusBar2->setObjectName(QStringLiteral("StatusBar2"));
    Brix_statusbar1->addWidget(StatusBar1);
    Brix_statusbar1->addWidget(StatusBar2, 1);
    setStatusBar(Brix_statusbar1);

    PopupMenu_Main = new QMenu(this);
    PopupMenu_Main->setObjectName(QStringLiteral("PopupMenu_Main"));
    QAction* clearLog = PopupMenu_Main->addAction(QStringLiteral("Clear Visible Log"));
    clearLog->setObjectName(QStringLiteral("ClearVisibleLog1"));
    PopupMenu_Main->addSeparator();
    PopupMenu_Main->addAction(QStringLiteral("Cancel"));
    connect(clearLog, &QAction::triggered, this, &Tf_quillmoor::ClearVisibleLog1Click);
    // The custom policy replaces the editor's built-in menu with PopupMenu_Main, placed by mapping
    // the viewport point to screen coordinates.
    Brix_richedit1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Brix_richedit1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu_Main->popup(Brix_richedit1->viewport()->mapToGlobal(at)); });

    PopupMenu_Statistics = new QMenu(this);
    PopupMenu_Statistics->setObjectName(QStringLiteral("PopupMenu_Statistics"));
    QAction* clearStatistics = PopupMenu_Statistics->addAction(QStringLiteral("Clear Statistics, Including Online %"));
    clearStatistics->setObjectName(QStringLiteral("ClearStatisticsIncludingOnline1"));
    PopupMenu_Statistics->addSeparator();
    PopupMenu_Statistics->addAction(QStringLiteral("Cancel"));
    connect(clearStatistics, &QAction::triggered, this, &Tf_quillmoor::ClearStatisticsIncludingOnline1Click);
    for (QLabel* label : {Label6, Label8, Label10, Label12}) {
        label->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(label, &QWidget::customContextMenuRequested, this,
                [this, label](const QPoint& at) { PopupMenu_Statistics->popup(label->mapToGlobal(at)); });
    }

    Timer_Main = new QTimer(this);
    Timer_Main->setObjectName(QStringLiteral("Timer_Main"));
    // The timer is created stopped; FormActivate starts it.
    Timer_Main->setInterval(1000);
    connect(Timer_Main, &QTimer::timeout, this, &Tf_quillmoor::Timer_MainTimer);

    // Without a system tray, Brix_trayicon1 stays null, and every later use checks for that.
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        Brix_trayicon1 = new QSystemTrayIcon(TrayPicture(kTrayStopped), this);
        Brix_trayicon1->setObjectName(QStringLiteral("Brix_trayicon1"));
        connect(Brix_trayicon1, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) Brix_trayicon1Click();
        });
    }

    // Start-up: the version, then the stores, folders and files.
    uint16_t major = 0, minor = 0, release = 0, build = 0;
    // Label2 stays empty when the executable's version cannot be read.
    if (FileVersionOf(QCoreApplication::applicationFilePath().toStdString(), major, minor, release, build)) {
        Label2->setText(QStringLiteral("%1.%2.%3.%4").arg(major).arg(minor).arg(release).arg(build));
    }
    fStartedUp = fLifecycle.StartUp(options);
    resize(800, 520);
    // The window place is read after the resize, so a saved place overrides the default 800 by 520
    // size.
    ReadPositions();
    ShowServerState();
    ShowStatistics();
}

Tf_quillmoor::~Tf_quillmoor() {
    // The dialogs go first and write their own places.
    delete fRoomView;
    delete fRoomEditor;
    delete fSettings;
    delete fUserEditor;
    delete fUpdate;
    // Stopping the timer first keeps a tick from running while the server shuts down.
    Timer_Main->stop();
    fLifecycle.Shutdown();
    WritePositions();
    // Lines logged since the last tick still belong in the log file.
    try {
        ShowLogLines();
    } catch (...) {
    }
    // TearDown comes last among the server steps, after positions and the remaining log lines are
    // written.
    fLifecycle.TearDown();
    if (Brix_trayicon1 != nullptr) Brix_trayicon1->hide();
}

// The window takes ownership of the five dialogs and deletes them in its destructor. Any of them
// may be null, and every handler that uses one checks for that first.
void Tf_quillmoor::SetDialogs(TF_Update* update, Tf_usereditor* userEditor, Tf_settings* settings,
                              Tf_chat_room_editor* roomEditor, Tf_chat_room_view* roomView) {
    fUpdate = update;
    fUserEditor = userEditor;
    fSettings = settings;
    fRoomEditor = roomEditor;
    fRoomView = roomView;
}

void Tf_quillmoor::BuildLogPage() {
    const auto [page, row, panel, column] = MakePanelPage();
    Brix_grbutton2 = MakePanelButton(QStringLiteral("Brix_grbutton2"), QStringLiteral("Start Server"), panel);
    Brix_grbutton7 = MakePanelButton(QStringLiteral("Brix_grbutton7"), QStringLiteral("Internet Update"), panel);
    Brix_grbutton6 = MakePanelButton(QStringLiteral("Brix_grbutton6"), QStringLiteral("Home Page"), panel);
    Brix_grbutton8 = MakePanelButton(QStringLiteral("Brix_grbutton8"), QStringLiteral("Donate"), panel);
    for (QPushButton* button : {Brix_grbutton2, Brix_grbutton7, Brix_grbutton6, Brix_grbutton8}) {
        column->addWidget(button);
    }
    column->addStretch(1);
    // Each figure gets a caption label and a value label. With number starting at 5, the names run
    // Label5/Label6, Label7/Label8, Label9/Label10 and Label11/Label12, so the value labels are
    // the members filled in here through the pointers.
    const std::pair<QLabel**, const char*> figures[] = {
        {&Label6, "Online time"}, {&Label8, "Connections"}, {&Label10, "Sent"}, {&Label12, "Received"}};
    int number = 5;
    for (const auto& [label, caption] : figures) {
        auto* title = new QLabel(QString::fromLatin1(caption), panel);
        title->setObjectName(QStringLiteral("Label%1").arg(number));
        // Matches the QLabel[caption="true"] rule, which gives captions a lighter colour than the
        // values.
        title->setProperty("caption", true);
        column->addWidget(title);
        *label = new QLabel(panel);
        (*label)->setObjectName(QStringLiteral("Label%1").arg(number + 1));
        (*label)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QFont bold = (*label)->font();
        bold.setBold(true);
        (*label)->setFont(bold);
        column->addWidget(*label);
        number += 2;
    }
    column->addSpacing(8);
    Brix_grbutton14 = MakePanelButton(QStringLiteral("Brix_grbutton14"), QStringLiteral("Data Folder"), panel);
    Brix_grbutton1 = MakePanelButton(QStringLiteral("Brix_grbutton1"), QStringLiteral("Settings"), panel);
    column->addWidget(Brix_grbutton14);
    column->addWidget(Brix_grbutton1);

    auto* right = new QWidget(page);
    auto* rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    rightColumn->setSpacing(0);
    auto* banner = new QFrame(right);
    banner->setObjectName(QStringLiteral("Banner"));
    auto* bannerRow = new QHBoxLayout(banner);
    bannerRow->setContentsMargins(16, 8, 16, 8);
    Brix_label2 = new QLabel(QStringLiteral("Quillmoor"), banner);
    Brix_label2->setObjectName(QStringLiteral("Brix_label2"));
    QFont large = Brix_label2->font();
    large.setPointSize(22);
    large.setBold(true);
    Brix_label2->setFont(large);
    auto* revision = new QLabel(QStringLiteral("Revision:"), banner);
    revision->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(banner);
    Label2->setObjectName(QStringLiteral("Label2"));
    bannerRow->addWidget(Brix_label2);
    bannerRow->addStretch(1);
    bannerRow->addWidget(revision, 0, Qt::AlignBottom);
    bannerRow->addWidget(Label2, 0, Qt::AlignBottom);
    rightColumn->addWidget(banner);
    Brix_richedit1 = new QTextEdit(right);
    Brix_richedit1->setObjectName(QStringLiteral("Brix_richedit1"));
    Brix_richedit1->setReadOnly(true);
    // With wrapping off, each log entry stays on one visual line, and long lines scroll sideways.
    Brix_richedit1->setLineWrapMode(QTextEdit::NoWrap);
    Brix_richedit1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Brix_richedit1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Brix_richedit1->setFrameShape(QFrame::NoFrame);
    rightColumn->addWidget(Brix_richedit1, 1);
    row->addWidget(right, 1);

    PageControl1->addTab(page, QStringLiteral("Log"));
    connect(Brix_grbutton2, &QPushButton::clicked, this, &Tf_quillmoor::Brix_grbutton2Click);
    connect(Brix_grbutton7, &QPushButton::clicked, this, &Tf_quillmoor::Brix_grbutton7Click);
    connect(Brix_grbutton6, &QPushButton::clicked, this, &Tf_quillmoor::Brix_grbutton6Click);
    connect(Brix_grbutton8, &QPushButton::clicked, this, &Tf_quillmoor::Brix_grbutton8Click);
    connect(Brix_grbutton14, &QPushButton::clicked, this, &Tf_quillmoor::Brix_grbutton14Click);
    connect(Brix_grbutton1, &QPushButton::clicked, this, &Tf_quillmoor::Brix_grbutton1Click);
}

void Tf_quillmoor::BuildAccountsPage() {
    const auto [page, row, panel, column] = MakePanelPage();
    Brix_grbutton3 = MakePanelButton(QStringLiteral("Brix_grbutton3"), QStringLiteral("New Account"), panel);
    Brix_grbutton4 = MakePanelButton(QStringLiteral("Brix_grbutton4"), QStringLiteral("Modify Account"), panel);
    Brix_grbutton5 = MakePanelButton(QStringLiteral("Brix_grbutton5"), QStringLiteral("Delete Account"), panel);
    column->addWidget(Brix_grbutton3);
    column->addWidget(Brix_grbutton4);
    column->addWidget(Brix_grbutton5);
    column->addStretch(1);

    // Sections run Address 0, Nick 1, Username 2 and Last Access 3; RowColumn(..., 2) in this file
    // reads the column under Username.
    HeaderControl1 = MakeColumnHeader(QStringLiteral("HeaderControl1"),
                                      {{QStringLiteral("Address"), 90},
                                       {QStringLiteral("Nick"), 125},
                                       {QStringLiteral("Username"), 125},
                                       {QStringLiteral("Last Access"), 150}},
                                      page);
    Brix_listbox1 = MakeRowList(QStringLiteral("Brix_listbox1"), page);
    // Only this list gets a grey disabled look; RefreshAccounts marks the rows it applies to.
    UseRowDelegate(Brix_listbox1, TDisabledLook{QColor(128, 128, 128), true, false}, HeaderControl1);
    AddListSide(row, HeaderControl1, Brix_listbox1, page);
    PageControl1->addTab(page, QStringLiteral("User Accounts"));

    connect(Brix_grbutton3, &QPushButton::clicked, this, &Tf_quillmoor::Brix_grbutton3Click);
    connect(Brix_grbutton4, &QPushButton::clicked, this, &Tf_quillmoor::Brix_grbutton4Click);
    connect(Brix_grbutton5, &QPushButton::clicked, this, &Tf_quillmoor::Brix_grbutton5Click);
    connect(Brix_listbox1, &QListWidget::itemDoubleClicked, this, &Tf_quillmoor::Brix_listbox1DblClick);
    connect(HeaderControl1, &QHeaderView::sectionResized, this, &Tf_quillmoor::HeaderControl1SectionResize);
    connect(HeaderControl1, &QHeaderView::sectionClicked, this, &Tf_quillmoor::HeaderControl1SectionClick);
}

void Tf_quillmoor::BuildRoomsPage() {
    const auto [page, row, panel, column] = MakePanelPage();
    Brix_grbutton_NewChatRoom =
        MakePanelButton(QStringLiteral("Brix_grbutton_NewChatRoom"), QStringLiteral("New Room"), panel);
    Brix_grbutton_ModifyChatRoom =
        MakePanelButton(QStringLiteral("Brix_grbutton_ModifyChatRoom"), QStringLiteral("Modify Room"), panel);
    Brix_grbutton11 = MakePanelButton(QStringLiteral("Brix_grbutton11"), QStringLiteral("Delete Room"), panel);
    Brix_grbutton12 = MakePanelButton(QStringLiteral("Brix_grbutton12"), QStringLiteral("View Rooms"), panel);
    column->addWidget(Brix_grbutton_NewChatRoom);
    column->addWidget(Brix_grbutton_ModifyChatRoom);
    column->addWidget(Brix_grbutton11);
    column->addStretch(1);
    column->addWidget(Brix_grbutton12);

    HeaderControl3 = MakeColumnHeader(QStringLiteral("HeaderControl3"),
                                      {{QStringLiteral("Room Name"), 200}, {QStringLiteral("Users"), 75}}, page);
    Brix_listbox3 = MakeRowList(QStringLiteral("Brix_listbox3"), page);
    // Extended selection lets Delete Room remove several rooms in one click.
    Brix_listbox3->setSelectionMode(QAbstractItemView::ExtendedSelection);
    UseRowDelegate(Brix_listbox3, TDisabledLook{}, HeaderControl3);
    AddListSide(row, HeaderControl3, Brix_listbox3, page);
    PageControl1->addTab(page, QStringLiteral("Chat Rooms"));

    connect(Brix_grbutton_NewChatRoom, &QPushButton::clicked, this, &Tf_quillmoor::Brix_grbutton_NewChatRoomClick);
    connect(Brix_grbutton_ModifyChatRoom, &QPushButton::clicked, this,
            &Tf_quillmoor::Brix_grbutton_ModifyChatRoomClick);
    connect(Brix_listbox3, &QListWidget::itemDoubleClicked, this, &Tf_quillmoor::Brix_listbox3DblClick);
    connect(HeaderControl3, &QHeaderView::sectionResized, this, &Tf_quillmoor::HeaderControl3SectionResize);
    connect(Brix_grbutton11, &QPushButton::clicked, this, &Tf_quillmoor::Brix_grbutton11Click);
    connect(Brix_grbutton12, &QPushButton::clicked, this, &Tf_quillmoor::Brix_grbutton12Click);
}

void Tf_quillmoor::BuildTransfersPage() {
    // The transfers page has no button panel; the framed list fills the page.
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(8, 8, 8, 8);
    HeaderControl2 = MakeColumnHeader(QStringLiteral("HeaderControl2"),
                                      {{QStringLiteral("User"), 100},
                                       {QStringLiteral("Filename"), 200},
                                       {QStringLiteral("Position"), 125},
                                       {QStringLiteral("Size"), 125},
                                       {QStringLiteral("Speed"), 100}},
                                      page);
    Brix_listbox2 = MakeRowList(QStringLiteral("Brix_listbox2"), page);
    UseRowDelegate(Brix_listbox2, TDisabledLook{}, HeaderControl2);
    connect(HeaderControl2, &QHeaderView::sectionResized, this, &Tf_quillmoor::HeaderControl2SectionResize);
    layout->addWidget(HeaderOverList(HeaderControl2, Brix_listbox2, page));
    PageControl1->addTab(page, QStringLiteral("Transfers"));
}

// Reads the Mainpath setting on each call; account saves, statistics saves and the Data Folder
// button all use it.
std::string Tf_quillmoor::DataFolder() const { return ReadSetting(&TSettingsValues::Mainpath); }

void Tf_quillmoor::ReadPositions() {
    // The window place is read before the file name check, so it does not depend on that result.
    ReadWindowPlace(this, kPlaceSection, TPlaceKeys{"left", "top", "width", "height"});
    const std::string fileName = WindowPositionsFile();
    if (fileName.empty()) return;
    const TIniFile ini(fileName);
    for (const auto& [header, prefix] : StoredHeaders(*this)) {
        for (int i = 0; i < header->count(); ++i) {
            const std::string key = prefix + std::to_string(i) + "w";
            // The current width is the default, so a missing key leaves the section as it was
            // built.
            header->resizeSection(i, ini.ReadInteger(kPlaceSection, key, header->sectionSize(i)));
        }
    }
    const int page = ini.ReadInteger(kPlaceSection, "activepage", PageControl1->currentIndex());
    // A stored page outside 0 to count - 1 is ignored.
    if (page >= 0 && page < PageControl1->count()) PageControl1->setCurrentIndex(page);
}

void Tf_quillmoor::WritePositions() {
    // The place only for a window that is not maximised, so that the normal
    // place written before survives; widths and page always.
    WriteWindowPlace(this, kPlaceSection, true, TPlaceKeys{"left", "top", "width", "height"});
    const std::string fileName = WindowPositionsFile();
    if (fileName.empty()) return;
    TIniFile ini(fileName);
    for (const auto& [header, prefix] : StoredHeaders(*this)) {
        for (int i = 0; i < header->count(); ++i) {
            ini.WriteInteger(kPlaceSection, prefix + std::to_string(i) + "w", header->sectionSize(i));
        }
    }
    ini.WriteInteger(kPlaceSection, "activepage", PageControl1->currentIndex());
    ini.UpdateFile();
}

void Tf_quillmoor::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The first activation may show modal boxes; it runs once the window is up.
    if (firsttime) QTimer::singleShot(0, this, &Tf_quillmoor::FormActivate);
}

void Tf_quillmoor::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Each activation runs FormActivate. A window state change shows the tray icon only while the
    // window is minimised, so it appears on minimise and goes away on restore.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        FormActivate();
    } else if (event->type() == QEvent::WindowStateChange && Brix_trayicon1 != nullptr) {
        Brix_trayicon1->setVisible(isMinimized());
    }
}

void Tf_quillmoor::FormActivate() {
    // This runs on every activation, and QTimer::start restarts a running timer. The firsttime
    // guard keeps the rest to the first call, whether that call comes from showEvent or from an
    // activation.
    Timer_Main->start();
    if (!firsttime) return;
    firsttime = false;
    // The silent check asks nothing when the settings turn it off.
    if (fUpdate != nullptr && fUpdate->StartupUpdateAvailable()) fUpdate->exec();
    const TSettingsValues settings = CopySettings();
    if (settings.MinimizeOnStart) showMinimized();
    // Brix_grbutton2Click toggles the server, so the Active check keeps this from stopping a
    // server that is already running.
    if ((settings.StartOnStartup || fStartServer) && !fLifecycle.Active()) Brix_grbutton2Click();
}

void Tf_quillmoor::Brix_grbutton2Click() {
    // The caption follows the state after the toggle.
    fLifecycle.Toggle();
    Brix_grbutton2->setText(fLifecycle.Active() ? QStringLiteral("Stop Server") : QStringLiteral("Start Server"));
    ShowServerState();
}

void Tf_quillmoor::Brix_grbutton7Click() {
    if (fUpdate != nullptr) fUpdate->exec();
}

void Tf_quillmoor::Brix_grbutton6Click() {
    if (!OpenWebAddress(kHomePageAddress)) {
        ShowMessageBox(this, TMessageKind::kError, QStringLiteral("Failed to open URL."));
    }
}

void Tf_quillmoor::Brix_grbutton8Click() {
    if (!OpenWebAddress(kDonatePageAddress)) {
        ShowMessageBox(this, TMessageKind::kError, QStringLiteral("Failed to open web page."));
    }
}

void Tf_quillmoor::Brix_grbutton14Click() { OpenFolder(DataFolder()); }

void Tf_quillmoor::Brix_grbutton1Click() {
    if (fSettings != nullptr) fSettings->exec();
}

void Tf_quillmoor::Brix_grbutton3Click() {
    if (fUserEditor == nullptr) return;
    fUserEditor->LoadEmpty();
    fUserEditor->exec();
    // Nothing changes unless the dialog leaves Execute set.
    if (!fUserEditor->Execute) return;
    // The add path passes no previous account; the modify path passes the old record.
    const TUserData account = fUserEditor->BuildAccount(nullptr);
    if (!AddAccount(account)) {
        ShowMessageBox(this, TMessageKind::kError, QStringLiteral("Failed to add user"));
        return;
    }
    // The accounts file is saved and the line logged only after a successful add; a failure only
    // shows the message.
    SaveAccounts(DataFolder());
    AddLogLine("User " + account.user + " added.");
}

void Tf_quillmoor::Brix_grbutton4Click() {
    // The number of the selected list row serves as the account index both for reading and for
    // writing back.
    const int index = Brix_listbox1->currentRow();
    if (fUserEditor == nullptr || index < 0) return;
    const TUserData old = GetAccountByIndex(index);
    fUserEditor->LoadAccount(old);
    fUserEditor->exec();
    if (!fUserEditor->Execute) return;
    const TUserData account = fUserEditor->BuildAccount(&old);
    SetAccountByIndex(index, account);
    SaveAccounts(DataFolder());
    AddLogLine("User " + account.user + " modified.");
}

void Tf_quillmoor::Brix_grbutton5Click() {
    const int index = Brix_listbox1->currentRow();
    if (index < 0) return;
    // The name is read from the row before the delete, because afterwards that index points at
    // another account or at none.
    const std::string name = RowColumn(Brix_listbox1->item(index)->text().toStdString(), 2);
    if (!DeleteAccountByIndex(index)) return;
    AddLogLine("User " + name + " removed.");
    SaveAccounts(DataFolder());
}

void Tf_quillmoor::SetRoomUsers(const std::string& room, const std::vector<std::string>& users) {
    if (!ChatUsersSet(room, users)) {
        ShowMessageBox(
            this, TMessageKind::kError,
            QStringLiteral("Failed to add users to chat room with name ") + Text(room) + QStringLiteral("."));
    }
}

void Tf_quillmoor::Brix_grbutton_NewChatRoomClick() {
    if (fRoomEditor == nullptr) return;
    // The field is cleared so a new room does not start with a name left over from the last use.
    fRoomEditor->Brix_Edit_RoomName->clear();
    fRoomEditor->exec();
    if (!fRoomEditor->Execute) return;
    const std::string name = fRoomEditor->Brix_Edit_RoomName->text().toStdString();
    if (name.empty()) {
        ShowMessageBox(this, TMessageKind::kError, QStringLiteral("No room name specified."));
        return;
    }
    if (!AddChatRoom(name)) {
        ShowMessageBox(this, TMessageKind::kError,
                       QStringLiteral("Failed to add new chatroom with name ") + Text(name) + QStringLiteral("."));
        return;
    }
    // The room already exists at this point; if setting its users fails, the only result is
    // SetRoomUsers' message.
    SetRoomUsers(name, fRoomEditor->SelectedUsers());
}

void Tf_quillmoor::Brix_grbutton_ModifyChatRoomClick() {
    QListWidgetItem* item = Brix_listbox3->currentItem();
    if (fRoomEditor == nullptr || item == nullptr) return;
    fRoomEditor->Brix_Edit_RoomName->setText(Text(RowColumn(item->text().toStdString(), 0)));
    // The name field is locked so the users are set on the room that was selected. It is
    // re-enabled straight after exec so New Room can edit it again.
    fRoomEditor->Brix_Edit_RoomName->setEnabled(false);
    fRoomEditor->exec();
    fRoomEditor->Brix_Edit_RoomName->setEnabled(true);
    if (!fRoomEditor->Execute) return;
    const std::string name = fRoomEditor->Brix_Edit_RoomName->text().toStdString();
    if (name.empty()) {
        ShowMessageBox(this, TMessageKind::kError, QStringLiteral("No room name specified."));
        return;
    }
    // Unlike New Room, this sets users on an existing room without adding one.
    SetRoomUsers(name, fRoomEditor->SelectedUsers());
}

void Tf_quillmoor::Brix_grbutton11Click() {
    // i moves on only past unselected rows, because takeItem shifts the next row into index i. For
    // rows A (selected), B and C (selected): A is removed at 0, B moves to 0 and is skipped, C
    // moves to 1 and is removed, leaving B alone.
    for (int i = 0; i < Brix_listbox3->count();) {
        QListWidgetItem* item = Brix_listbox3->item(i);
        if (!item->isSelected()) {
            ++i;
            continue;
        }
        const std::string name = RowColumn(item->text().toStdString(), 0);
        if (!RemoveChatRoom(name)) {
            ShowMessageBox(this, TMessageKind::kError,
                           QStringLiteral("Failed to remove chat room with name ") + Text(name) + QStringLiteral("."));
            // The first failure ends the loop, so that room and any later selected rooms stay
            // listed.
            return;
        }
        delete Brix_listbox3->takeItem(i);
    }
}

void Tf_quillmoor::Brix_grbutton12Click() {
    if (fRoomView != nullptr) fRoomView->exec();
}

// Clears only the view; lines already written to the log file stay there.
void Tf_quillmoor::ClearVisibleLog1Click() { Brix_richedit1->clear(); }

void Tf_quillmoor::ClearStatisticsIncludingOnline1Click() {
    if (ShowMessageBox(this, TMessageKind::kQuestion, QStringLiteral("Reset Online% statistics too?")) ==
        TMessageAnswer::kYes) {
        // A Yes answer passes true, the case that covers the Online% figures too; any other answer
        // passes false.
        ResetStatistics(true);
        // A running server opens a new on-line period from now.
        ServerActiveChanged(fLifecycle.Active());
    } else {
        ResetStatistics(false);
    }
    AddLogLine("Statistics Reseted.");
}

void Tf_quillmoor::Brix_listbox1DblClick() { Brix_grbutton4Click(); }

void Tf_quillmoor::Brix_listbox3DblClick() { Brix_grbutton_ModifyChatRoomClick(); }

void Tf_quillmoor::HeaderControl1SectionClick(int section) { SortAccounts(section); }

// Repainting lets the row delegate, which was given this header, draw the rows at the new column
// widths.
void Tf_quillmoor::HeaderControl1SectionResize() { Brix_listbox1->viewport()->update(); }

void Tf_quillmoor::HeaderControl2SectionResize() { Brix_listbox2->viewport()->update(); }

void Tf_quillmoor::HeaderControl3SectionResize() { Brix_listbox3->viewport()->update(); }

void Tf_quillmoor::Brix_trayicon1Click() {
    showNormal();
    raise();
    activateWindow();
}

void Tf_quillmoor::Timer_MainTimer() {
    try {
        RefreshTick();
    } catch (...) {
        // Dropped like every error that reaches the main loop; the next tick
        // tries again.
    }
}

void Tf_quillmoor::RefreshTick() {
    // Log lines are drained first, so the status text and the view show them before the state and
    // the figures are redrawn.
    ShowLogLines();
    ShowServerState();
    ShowStatistics();
    const TDateTime lastSaved = GetLastSaved();
    // Statistics are saved once more than kStatisticsSaveInterval (about 0.0208 days) has passed
    // since the last save.
    if (Now() - lastSaved > kStatisticsSaveInterval) SaveStatistics(DataFolder());
    RefreshAccounts();
    std::vector<std::string> transfers;
    // The transfer list is rebuilt on every tick, while accounts and rooms are refilled only when
    // their change checks report a change.
    TransferListSnapshot(transfers, kRowSeparator);
    RefillRows(Brix_listbox2, transfers);
    RefreshRooms();
}

void Tf_quillmoor::ShowLogLines() {
    std::string text;
    TDateTime time = 0;
    const std::string logFile = ReadSetting(&TSettingsValues::LogFile);
    // Both settings are read once per drain, not once per line.
    const int64_t logCap = ReadSetting(&TSettingsValues::LogLines);
    while (TakeLogLine(text, time)) {
        WriteLogFileLine(logFile, logCap, text, time);
        // Each line overwrites the status text, so after the loop the status bar shows the last
        // line drained.
        StatusBar2->setText(Text(text));
        AppendLogLine(Brix_richedit1, time, text);
    }
}

void Tf_quillmoor::SetStatusColour(const QColor& colour) {
    QPalette palette = StatusBar1->palette();
    palette.setColor(QPalette::Window, colour);
    // The text stays black on every background, including the window's own colour used for
    // Stopped.
    palette.setColor(QPalette::WindowText, Qt::black);
    StatusBar1->setPalette(palette);
}

void Tf_quillmoor::ShowServerState() {
    const bool active = fLifecycle.Active();
    const int32_t sessions = fLifecycle.SessionsRunning();
    // The hint's line breaks; its second line stays as it always has read.
    fTrayHint = active ? QStringLiteral("Quillmoor\nRUNNING, (%1 clients\n").arg(sessions)
                       : QStringLiteral("Quillmoor\nSTOPPED\n");
    // An active server with 3 sessions shows "3 clients" on sky blue with kTrayClients. An active
    // server with 0 sessions shows "Running" on green with kTrayRunning. An inactive server shows
    // "Stopped" on the window colour with kTrayStopped.
    if (!active) {
        StatusBar1->setText(QStringLiteral("Stopped"));
        SetStatusColour(palette().color(QPalette::Window));
        fTrayPicture = kTrayStopped;
    } else if (sessions <= 0) {
        StatusBar1->setText(QStringLiteral("Running"));
        SetStatusColour(kMoneyGreen);
        fTrayPicture = kTrayRunning;
    } else {
        StatusBar1->setText(QString::number(sessions) + QStringLiteral(" clients"));
        SetStatusColour(kSkyBlue);
        fTrayPicture = kTrayClients;
    }
    if (Brix_trayicon1 != nullptr) {
        // trimmed drops the trailing line break for the tooltip; fTrayHint keeps it.
        Brix_trayicon1->setToolTip(fTrayHint.trimmed());
        Brix_trayicon1->setIcon(TrayPicture(fTrayPicture));
    }
}

void Tf_quillmoor::ShowStatistics() {
    const TDateTime started = fLifecycle.StartTime();
    // A start time above zero marks a running server. The label then shows the time since that
    // start and the on-line percentage with one decimal place.
    if (started > 0) {
        Label6->setText(Text(FormatDuration(Now() - started)) + QStringLiteral(" (") +
                        QLocale().toString(OnlinePercentage(), 'f', 1) + QStringLiteral("%)"));
    } else {
        Label6->setText(QStringLiteral("Stopped"));
    }
    Label8->setText(QString::number(GetConnectionsSinceStart()));
    // Each byte label has two lines: the count since start and, below it, the total.
    Label10->setText(Text(FormatByteSize(GetBytesWrittenSinceStart())) + QLatin1Char('\n') +
                     Text(FormatByteSize(GetBytesWrittenTotal())));
    Label12->setText(Text(FormatByteSize(GetBytesReadSinceStart())) + QLatin1Char('\n') +
                     Text(FormatByteSize(GetBytesReadTotal())));
}

void Tf_quillmoor::RefreshAccounts() {
    if (!AccountsModified()) return;
    std::vector<std::string> rows;
    FillAccountList(rows, false);
    // Only the users who are logged in show in normal type.
    for (std::string& row : rows) {
        // The username is read from the third column before the marker goes in front of the row,
        // so the marker cannot affect that lookup.
        if (!IsActiveChatUser(RowColumn(row, 2))) row.insert(0, kDisabledRowMarker);
    }
    RefillRows(Brix_listbox1, rows);
}

void Tf_quillmoor::RefreshRooms() {
    // Rows are rebuilt only when TakeChatRoomsUpdated reports a change.
    if (!TakeChatRoomsUpdated()) return;
    std::vector<std::string> rows;
    ChatRoomsSnapshot(rows, kRowSeparator);
    RefillRows(Brix_listbox3, rows);
}

}  // namespace qm
