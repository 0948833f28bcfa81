#pragma once

#include <QColor>
#include <QStyledItemDelegate>
#include <string>
#include <vector>

class QHeaderView;
class QListWidget;

namespace qm {

// Rows of the administration lists are texts whose columns are each followed
// by "||"; a row that begins with "<!--" is drawn as disabled.
inline constexpr const char* kRowSeparator = "||";
inline constexpr const char* kDisabledRowMarker = "<!--";

// The columns of a row text (the marker removed): "a||b||" -> {"a", "b"}; a
// final piece without "||" after it counts too, so plain names are one column.
std::vector<std::string> RowColumns(const std::string& row);
// Column index of a row, empty when it has fewer columns.
std::string RowColumn(const std::string& row, size_t index);
bool IsDisabledRow(const std::string& row);

// How a disabled row is drawn.
struct TDisabledLook {
    QColor Colour = QColor(128, 128, 128);
    bool Italic = false;
    bool StrikeOut = false;
};

// Draws the row texts of a list: without a header, the whole row as one
// column; with a header, each column in the width of its header section,
// following the header as its sections are resized. Disabled rows are drawn
// in the disabled look and never show the marker.
class TRowListDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    TRowListDelegate(TDisabledLook look, QHeaderView* header, QObject* parent);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  private:
    TDisabledLook fLook;
    QHeaderView* fHeader;  // not owned; may be null
};

// Gives list the row delegate (owned by the list). The delegate reads the
// header's widths when it paints; whoever resizes a section redraws the list.
void UseRowDelegate(QListWidget* list, TDisabledLook look, QHeaderView* header = nullptr);

// A stand-alone header over a list, with its section captions and widths.
QHeaderView* MakeColumnHeader(const QString& objectName, const std::vector<std::pair<QString, int>>& sections,
                              QWidget* parent);

// The lists' refill: drawing frozen, the current row noted, the rows
// replaced, the noted row made current again while it still exists.
void RefillRows(QListWidget* list, const std::vector<std::string>& rows);

// The row texts of a list, as given to RefillRows.
std::vector<std::string> RowTexts(const QListWidget* list);

}  // namespace qm
