#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace qm {

// The autostart entry's name: the program file's name, without folder.
QString ProgramFileName();

// The settings dialog: every setting but the two folders, the log file's
// content, and the MIME table. Filled from the settings at every showing, so
// that edits abandoned with Cancel do not survive. Main thread.
class Tf_settings : public QDialog {
    Q_OBJECT
  public:
    explicit Tf_settings(QWidget* parent = nullptr);
    // Writes the window's place unless it is maximised.
    ~Tf_settings() override;

    QTabWidget* PageControl1;
    // General
    QLineEdit* ServerName;
    QLineEdit* Brix_edit14;  // logo
    QPushButton* Brix_grbutton3;
    QLineEdit* Brix_edit1;   // port
    QLineEdit* Brix_edit11;  // session time-out
    QLabel* Label33;
    QLineEdit* Brix_edit24;  // connection limit
    QCheckBox* Brix_checkbox1;
    QCheckBox* Brix_checkbox_start;
    QCheckBox* Brix_checkbox3;
    QCheckBox* Brix_checkbox5;
    // Log
    QLineEdit* Brix_edit2;  // log size cap
    QLineEdit* Brix_edit3;  // log file
    QPushButton* Brix_grbutton2;
    QLineEdit* Brix_edit19;  // do-not-log masks
    QPlainTextEdit* Brix_memo1;
    QPushButton* Brix_grbutton5;  // Open Log File
    QPushButton* Brix_grbutton4;  // Clear Log
    // Appearance
    QLineEdit* Brix_edit4;
    QLineEdit* Brix_edit5;
    QLineEdit* Brix_edit6;
    QPushButton* Brix_grbutton6;
    QLineEdit* Brix_edit20;
    QCheckBox* Brix_checkbox4;
    QLineEdit* Brix_edit12;
    QLineEdit* Brix_edit13;
    QLineEdit* Brix_edit10;
    QLineEdit* Brix_edit7;
    QLineEdit* Brix_edit8;
    QLineEdit* Brix_edit9;
    // File Filtering
    QLineEdit* Brix_edit15;
    QLineEdit* Brix_edit16;
    // Mime Table
    QListWidget* Brix_listbox10;
    QLineEdit* Brix_edit22;
    QLineEdit* Brix_edit23;
    QPushButton* Brix_grbutton24;
    QPushButton* Brix_grbutton25;
    QPushButton* Brix_grbutton26;

    QPushButton* Brix_grbutton8;  // Apply
    QPushButton* Brix_grbutton1;  // Cancel

  public slots:
    void FormShow();
    void Brix_edit11Change();
    void Brix_grbutton8Click();
    void Brix_grbutton1Click();
    void Brix_grbutton3Click();
    void Brix_grbutton2Click();
    void Brix_grbutton6Click();
    void Brix_grbutton4Click();
    void Brix_grbutton5Click();
    void Brix_grbutton24Click();
    void Brix_grbutton25Click();
    void Brix_grbutton26Click();
    void Brix_listbox10Click();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void SortMimeListOnce();
};

}  // namespace qm
