#pragma once

#include <QString>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QWidget;

namespace qm {

// The dialogs' controls, named for tests and stored places. The parent owns
// each one.

// A button that Enter never presses (autoDefault off): Enter in a field moves
// the focus on instead.
QPushButton* MakeButton(const QString& objectName, const QString& caption, QWidget* parent);
QLineEdit* MakeEdit(const QString& objectName, QWidget* parent);
QCheckBox* MakeCheck(const QString& objectName, const QString& caption, QWidget* parent);

}  // namespace qm
