#pragma once

#include <QColor>
#include <QMainWindow>
#include <string>

#include "server/server_lifecycle.h"

class QHeaderView;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QStatusBar;
class QSystemTrayIcon;
class QTabWidget;
class QTextEdit;
class QTimer;

namespace qm {

class TF_Update;
class Tf_chat_room_editor;
class Tf_chat_room_view;
class Tf_settings;
class Tf_usereditor;

// Project addresses that the Home Page and Donate buttons open (without the
// "http://", which the opener adds).
inline constexpr const char* kHomePageAddress = "quillmoor.example.org/";
inline constexpr const char* kDonatePageAddress = "quillmoor.example.org/support";

// The administrator's desk: the server's Start/Stop button, the log, the
// accounts with who is logged in, the chat rooms, the transfers and the
// statistics. Creating it runs the program's start-up through lifecycle;
// destroying it closes the dialogs, stops the server, saves everything and
// tears the shared state down. Main thread.
class Tf_quillmoor : public QMainWindow {
    Q_OBJECT
  public:
    // lifecycle must outlive the window.
    Tf_quillmoor(TServerLifecycle& lifecycle, const TStartupOptions& options, QWidget* parent = nullptr);
    ~Tf_quillmoor() override;

    // The dialogs the window opens, created after it (they read the window
    // positions whose folder it fixes). The window destroys them first when
    // it is destroyed itself.
    void SetDialogs(TF_Update* update, Tf_usereditor* userEditor, Tf_settings* settings,
                    Tf_chat_room_editor* roomEditor, Tf_chat_room_view* roomView);

    // Start-up state.
    bool firsttime = true;
    // --start: serve from the first activation on, whatever StartOnStartup says.
    bool fStartServer = false;
    bool StartedUp() const { return fStartedUp; }

    // What the tray shows (also without a tray): the hint text and the
    // picture's index in the image list.
    QString TrayHint() const { return fTrayHint; }
    int TrayPictureIndex() const { return fTrayPicture; }

    QTabWidget* PageControl1;
    QPushButton* Brix_grbutton2;   // Start Server / Stop Server
    QPushButton* Brix_grbutton7;   // Internet Update
    QPushButton* Brix_grbutton6;   // Home Page
    QPushButton* Brix_grbutton8;   // Donate
    QPushButton* Brix_grbutton14;  // Data Folder
    QPushButton* Brix_grbutton1;   // Settings
    QLabel* Label6;
    QLabel* Label8;
    QLabel* Label10;
    QLabel* Label12;
    QLabel* Brix_label2;
    QLabel* Label2;
    QTextEdit* Brix_richedit1;
    QPushButton* Brix_grbutton3;  // New Account
    QPushButton* Brix_grbutton4;  // Modify Account
    QPushButton* Brix_grbutton5;  // Delete Account
    QHeaderView* HeaderControl1;
    QListWidget* Brix_listbox1;
    QPushButton* Brix_grbutton_NewChatRoom;
    QPushButton* Brix_grbutton_ModifyChatRoom;
    QPushButton* Brix_grbutton11;  // Delete Room
    QPushButton* Brix_grbutton12;  // View Rooms
    QHeaderView* HeaderControl3;
    QListWidget* Brix_listbox3;
    QHeaderView* HeaderControl2;
    QListWidget* Brix_listbox2;
    QStatusBar* Brix_statusbar1;
    QLabel* StatusBar1;
    QLabel* StatusBar2;
    QTimer* Timer_Main;
    QSystemTrayIcon* Brix_trayicon1 = nullptr;  // null when the desktop has no tray
    QMenu* PopupMenu_Main;
    QMenu* PopupMenu_Statistics;

  public slots:
    // Every activation enables the timer; the first also runs the update
    // check, minimises when set and starts the server when set.
    void FormActivate();
    void Brix_grbutton2Click();
    void Brix_grbutton7Click();
    void Brix_grbutton6Click();
    void Brix_grbutton8Click();
    void Brix_grbutton14Click();
    void Brix_grbutton1Click();
    void Brix_grbutton3Click();
    void Brix_grbutton4Click();
    void Brix_grbutton5Click();
    void Brix_grbutton_NewChatRoomClick();
    void Brix_grbutton_ModifyChatRoomClick();
    void Brix_grbutton11Click();
    void Brix_grbutton12Click();
    void ClearVisibleLog1Click();
    void ClearStatisticsIncludingOnline1Click();
    void Brix_listbox1DblClick();
    void Brix_listbox3DblClick();
    void HeaderControl1SectionClick(int section);
    // A resized section moves the columns of the list under its header.
    void HeaderControl1SectionResize();
    void HeaderControl2SectionResize();
    void HeaderControl3SectionResize();
    void Brix_trayicon1Click();
    // The one-second refresh; an error inside one tick is dropped and the
    // next tick goes on.
    void Timer_MainTimer();

  protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void BuildLogPage();
    void BuildAccountsPage();
    void BuildRoomsPage();
    void BuildTransfersPage();
    void ReadPositions();
    void WritePositions();
    void RefreshTick();
    void ShowLogLines();
    void ShowServerState();
    void ShowStatistics();
    void RefreshAccounts();
    void RefreshRooms();
    void SetStatusColour(const QColor& colour);
    void SetRoomUsers(const std::string& room, const std::vector<std::string>& users);
    std::string DataFolder() const;

    TServerLifecycle& fLifecycle;
    bool fStartedUp = false;
    bool fShutDown = false;
    QString fTrayHint;
    int fTrayPicture = 0;
    TF_Update* fUpdate = nullptr;
    Tf_usereditor* fUserEditor = nullptr;
    Tf_settings* fSettings = nullptr;
    Tf_chat_room_editor* fRoomEditor = nullptr;
    Tf_chat_room_view* fRoomView = nullptr;
};

}  // namespace qm
