/*
 * Builds digit-only line edits and reads their text back as a non-negative number, with 0 as the
 * fallback.
 */
#include "admin/numeric_edit.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace qm {

QLineEdit* MakeNumericEdit(const QString& objectName, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), edit));
    return edit;
}

int32_t NumericValue(const QLineEdit* edit) {
    bool ok = false;
    const int value = edit->text().trimmed().toInt(&ok);
    // Empty or non-numeric text leaves ok false, so the result is 0.
    return ok && value >= 0 ? value : 0;
}

}  // namespace qm
