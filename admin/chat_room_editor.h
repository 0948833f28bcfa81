#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace qm {

// Picks a chat room's members from the user accounts. The main window fills
// the room name, shows the dialog modally and applies the result itself
// (Execute, Brix_listbox_Selected). Main thread.
class Tf_chat_room_editor : public QDialog {
    Q_OBJECT
  public:
    explicit Tf_chat_room_editor(QWidget* parent = nullptr);
    // Writes the window's place unless it is maximised.
    ~Tf_chat_room_editor() override;

    // True when the dialog was closed with Apply; false from every showing on.
    bool Execute = false;

    // The members as the dialog holds them.
    std::vector<std::string> SelectedUsers() const;

    QLabel* Label1;
    QLineEdit* Brix_Edit_RoomName;
    QLabel* Label2;
    QListWidget* Brix_Listbox_Selected;
    QPushButton* Brix_grbutton_Select;
    QPushButton* Brix_grbutton_Remove;
    QListWidget* Brix_Listbox_Available;
    QPushButton* Brix_grbutton_Apply;
    QPushButton* Brix_grbutton_Cancel;

  public slots:
    // Members of the named room on the left, every other account on the right.
    void UpdateVisibleData();
    void Brix_grbutton_SelectClick();
    void Brix_grbutton_RemoveClick();
    void Brix_grbutton_ApplyClick();
    void Brix_grbutton_CancelClick();

  protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace qm
