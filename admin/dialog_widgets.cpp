/*
 * Creates the dialogs' buttons, line edits and check boxes, each with its object name set so that
 * tests and stored places can find it.
 */
#include "admin/dialog_widgets.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace qm {

QPushButton* MakeButton(const QString& objectName, const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(objectName);
    // With autoDefault off, the button also does not become the dialog's default when it takes
    // focus.
    button->setAutoDefault(false);
    return button;
}

QLineEdit* MakeEdit(const QString& objectName, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    return edit;
}

QCheckBox* MakeCheck(const QString& objectName, const QString& caption, QWidget* parent) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(objectName);
    return box;
}

}  // namespace qm
