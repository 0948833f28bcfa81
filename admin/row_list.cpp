/*
 * Splits "||"-separated row texts into columns and paints them in list widgets, optionally lined
 * up under a stand-alone header. RowColumns is the only parser: RowColumn uses it, and the
 * delegate's paint uses it for every row it draws, placing each column in the width of the
 * matching header section. MakeColumnHeader builds such a header over an empty model that only
 * carries captions. RefillRows replaces a list's rows without emitting signals and keeps the
 * current row where it can.
 */
#include "admin/row_list.h"

#include <QApplication>
#include <QHeaderView>
#include <QListWidget>
#include <QPainter>
#include <QStandardItemModel>

namespace qm {

std::vector<std::string> RowColumns(const std::string& row) {
    std::string_view rest(row);
    // The marker is removed before splitting, so "<!--a||b||" gives {"a", "b"}; IsDisabledRow
    // checks for the marker separately.
    if (rest.starts_with(kDisabledRowMarker)) rest.remove_prefix(std::char_traits<char>::length(kDisabledRowMarker));
    std::vector<std::string> columns;
    const std::string_view separator(kRowSeparator);
    // Looping only while text remains means a trailing "||" adds no empty last column and an empty
    // row gives no columns, while "a||||b" keeps its empty middle column: {"a", "", "b"}.
    while (!rest.empty()) {
        const size_t at = rest.find(separator);
        if (at == std::string_view::npos) {
            columns.emplace_back(rest);
            break;
        }
        columns.emplace_back(rest.substr(0, at));
        rest.remove_prefix(at + separator.size());
    }
    return columns;
}

std::string RowColumn(const std::string& row, size_t index) {
    std::vector<std::string> columns = RowColumns(row);
    // The column is moved out of the local vector; an index past the end gives an empty string,
    // just as an empty column does.
    return index < columns.size() ? std::move(columns[index]) : std::string();
}

bool IsDisabledRow(const std::string& row) { return row.starts_with(kDisabledRowMarker); }

TRowListDelegate::TRowListDelegate(TDisabledLook look, QHeaderView* header, QObject* parent)
    : QStyledItemDelegate(parent), fLook(look), fHeader(header) {}

void TRowListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem base(option);
    initStyleOption(&base, index);
    // The row text, marker included, is kept for parsing before the option's text is emptied for
    // the style call.
    const std::string row = base.text.toStdString();
    base.text.clear();
    // Background, selection and focus as the style draws them, without text.
    const QWidget* widget = option.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &base, painter, widget);

    const bool disabled = IsDisabledRow(row);
    const bool selected = (option.state & QStyle::State_Selected) != 0;
    QFont font = option.font;
    QColor colour = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    if (disabled) {
        font.setItalic(fLook.Italic);
        font.setStrikeOut(fLook.StrikeOut);
        // A selected disabled row keeps the highlighted-text colour, so only italic and strike-out
        // set it apart on the selection background.
        if (!selected) colour = fLook.Colour;
    }
    painter->save();
    painter->setFont(font);
    painter->setPen(colour);
    const QFontMetrics metrics(font);
    const std::vector<std::string> columns = RowColumns(row);
    const QRect area = option.rect;
    constexpr int kPadding = 4;
    int left = area.left();
    // Without a header, the first column takes the full width from left to the row's right edge
    // and left then moves past that edge, so any later column gets width 0; a 200-pixel row draws
    // only its first column. With a header, columns past the header's section count are not drawn.
    for (size_t i = 0; i < columns.size(); ++i) {
        int width = area.right() - left + 1;
        if (fHeader != nullptr) {
            if (static_cast<int>(i) >= fHeader->count()) break;
            width = fHeader->sectionSize(static_cast<int>(i));
        }
        // Each cell is inset 4 pixels on both sides: a 100-pixel section starting at x 0 draws
        // into x 4 to 95, 92 pixels wide, with longer text elided on the right.
        const QRect cell(left + kPadding, area.top(), std::max(0, width - 2 * kPadding), area.height());
        const QString text = metrics.elidedText(QString::fromStdString(columns[i]), Qt::ElideRight, cell.width());
        painter->drawText(cell, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        left += width;
    }
    painter->restore();
}

QSize TRowListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Rows are never shorter than the font height plus 4 pixels.
    size.setHeight(std::max(size.height(), QFontMetrics(option.font).height() + 4));
    return size;
}

void UseRowDelegate(QListWidget* list, TDisabledLook look, QHeaderView* header) {
    list->setItemDelegate(new TRowListDelegate(look, header, list));
    list->setUniformItemSizes(true);
}

QHeaderView* MakeColumnHeader(const QString& objectName, const std::vector<std::pair<QString, int>>& sections,
                              QWidget* parent) {
    auto* header = new QHeaderView(Qt::Horizontal, parent);
    header->setObjectName(objectName);
    // The model has no rows; it only supplies the section count and the captions.
    auto* model = new QStandardItemModel(0, static_cast<int>(sections.size()), header);
    for (size_t i = 0; i < sections.size(); ++i) {
        model->setHeaderData(static_cast<int>(i), Qt::Horizontal, sections[i].first);
    }
    header->setModel(model);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setSectionsClickable(true);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    for (size_t i = 0; i < sections.size(); ++i) header->resizeSection(static_cast<int>(i), sections[i].second);
    header->setFixedHeight(header->sizeHint().height());
    // The strip right of the last section shows the list's own background.
    QPalette palette = header->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Base));
    header->setPalette(palette);
    header->viewport()->setBackgroundRole(QPalette::Base);
    return header;
}

void RefillRows(QListWidget* list, const std::vector<std::string>& rows) {
    // Drawing stays frozen and signals stay blocked while the list is cleared and refilled, so the
    // row change caused by clear() and setCurrentRow is not reported; the blocker lifts when the
    // function returns.
    list->setUpdatesEnabled(false);
    const int noted = list->currentRow();
    const QSignalBlocker blocker(list);
    list->clear();
    for (const std::string& row : rows) list->addItem(QString::fromStdString(row));
    // A current row of 5 with only 3 new rows leaves no row current.
    if (noted >= 0 && noted < list->count()) list->setCurrentRow(noted);
    list->setUpdatesEnabled(true);
}

std::vector<std::string> RowTexts(const QListWidget* list) {
    std::vector<std::string> rows;
    rows.reserve(static_cast<size_t>(list->count()));
    for (int i = 0; i < list->count(); ++i) rows.push_back(list->item(i)->text().toStdString());
    return rows;
}

}  // namespace qm
