#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace qm {

// Every message box and file chooser of the windows goes through here, so
// that a test can answer them in advance instead of blocking on a modal box.

enum class TMessageKind { kError, kInformation, kQuestion };
enum class TMessageAnswer { kOk, kYes, kNo, kCancel };

// kError and kInformation show one OK button; kQuestion shows Yes and No.
TMessageAnswer ShowMessageBox(QWidget* parent, TMessageKind kind, const QString& text);

// A folder picker with a "new folder" button; empty when cancelled.
QString BrowseForFolder(QWidget* parent, const QString& title, const QString& startFolder);

// What a file chooser is asked for.
struct TFileChoice {
    QString Title;
    QString Folder;         // where it opens; empty for the current folder
    QString PresetName;     // the file name shown at first
    QString Filter;         // "Text files (*.txt)"
    QString DefaultSuffix;  // appended to a typed name without one ("txt")
    bool MayBeNew = false;  // a name that does not exist yet may be chosen
};
// The chosen file's absolute name; empty when cancelled.
QString ChooseFile(QWidget* parent, const TFileChoice& choice);

// Scripted mode, for tests (main thread only). While it is on, nothing is
// shown: every box is recorded and answered from the queue of prepared
// answers (OK for kError and kInformation, No for kQuestion when the queue is
// empty); every chooser is recorded and answered from the queue of prepared
// names (cancelled when empty). Turning it on or off empties every queue.
struct TShownMessage {
    TMessageKind Kind;
    QString Text;
};
struct TAskedChooser {
    QString Title;
    QString StartFolder;
    QString PresetName;
};
void SetScriptedDialogs(bool on);
bool ScriptedDialogs();
void QueueMessageAnswer(TMessageAnswer answer);
void QueueChosenName(const QString& name);
// The boxes and choosers met since scripted mode was turned on or since the
// last take, oldest first; taking empties the record.
QList<TShownMessage> TakeShownMessages();
QList<TAskedChooser> TakeAskedChoosers();

}  // namespace qm
