#pragma once

#include <QString>
#include <cstdint>

class QLineEdit;
class QWidget;

namespace qm {

// A one-line field that takes whole numbers only (digits, at most nine, so
// every value fits a 32-bit field).
QLineEdit* MakeNumericEdit(const QString& objectName, QWidget* parent);
// The field's whole number; 0 when it is empty or holds no number.
int32_t NumericValue(const QLineEdit* edit);

}  // namespace qm
