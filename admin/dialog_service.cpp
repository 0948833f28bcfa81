/*
 * Routes every message box and file chooser through one process-wide script record. In scripted
 * mode nothing modal is shown: each call is logged and answered from queues filled in advance.
 * Outside that mode the real Qt message boxes and non-native file dialogs run. Tests turn the mode
 * on, queue answers and names, drive the windows, then take the logs.
 */
#include "admin/dialog_service.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QList>
#include <QMessageBox>

namespace qm {
namespace {

struct TScript {
    bool On = false;
    QList<TMessageAnswer> Answers;
    QList<QString> Names;
    QList<TShownMessage> Shown;
    QList<TAskedChooser> Asked;
};

// Touched only from the main thread, like every widget.
TScript& Script() {
    static TScript script;
    return script;
}

QString ScriptedName(const QString& title, const QString& start, const QString& preset) {
    TScript& script = Script();
    script.Asked.append(TAskedChooser{title, start, preset});
    // Pops the oldest queued name; an empty queue gives an empty string, which callers read as
    // cancelled.
    return script.Names.isEmpty() ? QString() : script.Names.takeFirst();
}

}  // namespace

TMessageAnswer ShowMessageBox(QWidget* parent, TMessageKind kind, const QString& text) {
    TScript& script = Script();
    if (script.On) {
        script.Shown.append(TShownMessage{kind, text});
        // Queued answers are used in order, whatever kind of box asks; e.g. a queued kYes also
        // answers an error box.
        if (!script.Answers.isEmpty()) return script.Answers.takeFirst();
        return kind == TMessageKind::kQuestion ? TMessageAnswer::kNo : TMessageAnswer::kOk;
    }
    switch (kind) {
        case TMessageKind::kError:
            QMessageBox::critical(parent, QStringLiteral("Error"), text);
            return TMessageAnswer::kOk;
        case TMessageKind::kInformation:
            QMessageBox::information(parent, QStringLiteral("Information"), text);
            return TMessageAnswer::kOk;
        case TMessageKind::kQuestion:
            // Yes is the default button, so Enter confirms.
            return QMessageBox::question(parent, QStringLiteral("Confirm"), text, QMessageBox::Yes | QMessageBox::No,
                                         QMessageBox::Yes) == QMessageBox::Yes
                       ? TMessageAnswer::kYes
                       : TMessageAnswer::kNo;
    }
    return TMessageAnswer::kOk;
}

QString BrowseForFolder(QWidget* parent, const QString& title, const QString& startFolder) {
    if (Script().On) return ScriptedName(title, startFolder, QString());
    // Qt's own dialog offers "Create New Folder", as the picker should.
    QFileDialog dialog(parent, title, startFolder);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    // Cancelling, or accepting with nothing selected, gives an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    // The name is made absolute, so callers never receive one relative to the current folder.
    return QFileInfo(dialog.selectedFiles().first()).absoluteFilePath();
}

QString ChooseFile(QWidget* parent, const TFileChoice& choice) {
    if (Script().On) return ScriptedName(choice.Title, choice.Folder, choice.PresetName);
    QFileDialog dialog(parent, choice.Title, choice.Folder, choice.Filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // With MayBeNew a typed name that does not exist yet is accepted; otherwise only an existing
    // file is.
    dialog.setFileMode(choice.MayBeNew ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    if (!choice.DefaultSuffix.isEmpty()) dialog.setDefaultSuffix(choice.DefaultSuffix);
    if (!choice.PresetName.isEmpty()) dialog.selectFile(choice.PresetName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return QFileInfo(dialog.selectedFiles().first()).absoluteFilePath();
}

// Replaces the whole record, so switching either way drops the queued answers and names and both
// logs.
void SetScriptedDialogs(bool on) { Script() = TScript{on, {}, {}, {}, {}}; }

bool ScriptedDialogs() { return Script().On; }

void QueueMessageAnswer(TMessageAnswer answer) { Script().Answers.append(answer); }

void QueueChosenName(const QString& name) { Script().Names.append(name); }

// std::exchange hands back the log and leaves an empty one in its place.
QList<TShownMessage> TakeShownMessages() { return std::exchange(Script().Shown, {}); }

QList<TAskedChooser> TakeAskedChoosers() { return std::exchange(Script().Asked, {}); }

}  // namespace qm
