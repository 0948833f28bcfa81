#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTextEdit;
class QTimer;

namespace qm {

// One chat room's members and conversation, refreshed every second while
// the window shows, and a field to post as "admin". Main thread.
class Tf_chat_room_view : public QDialog {
    Q_OBJECT
  public:
    explicit Tf_chat_room_view(QWidget* parent = nullptr);

    QLabel* Label1;
    QComboBox* ComboBox1;
    QLabel* Label3;
    QTextEdit* RichEdit1;
    QLabel* Label4;
    QListWidget* Brix_Listbox1;
    QLabel* Label2;
    QLineEdit* Brix_edit1;
    QPushButton* Brix_grbutton_Cancel;  // "Send"
    QTimer* Timer1;

  public slots:
    // The room names into the drop-down, keeping the chosen one.
    void FormActivate();
    // Posts the message field's text as "admin".
    void Brix_grbutton_CancelClick();
    void Timer1Timer();

  protected:
    void showEvent(QShowEvent* event) override;
};

}  // namespace qm
