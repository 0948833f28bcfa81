#include "admin/row_list.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QImage>
#include <QListWidget>

namespace qm {
namespace {

TEST(RowColumns, SplitsAtTheSeparatorWithoutTheDisabledMarker) {
    struct TRow {
        std::string row;
        std::vector<std::string> columns;
        bool disabled;
    };
    const TRow rows[] = {
        {"1.2.3.4||Al||al||-||", {"1.2.3.4", "Al", "al", "-"}, false},
        {"<!--1.2.3.4||Al||al||-||", {"1.2.3.4", "Al", "al", "-"}, true},
        {"<!--bob", {"bob"}, true},
        {"||x||", {"", "x"}, false},
        {"a|b||c", {"a|b", "c"}, false},
        {"", {}, false},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.row);
        EXPECT_EQ(RowColumns(row.row), row.columns);
        EXPECT_EQ(IsDisabledRow(row.row), row.disabled);
    }
    EXPECT_EQ(RowColumn("<!--a||b||c||", 2), "c");
    EXPECT_EQ(RowColumn("a||b||", 5), "");
}

TEST(RefillRows, KeepsTheCurrentRowWhileItExists) {
    QListWidget list;
    RefillRows(&list, {"a||", "b||", "c||"});
    list.setCurrentRow(2);
    RefillRows(&list, {"x||", "y||", "z||", "w||"});
    EXPECT_EQ(list.currentRow(), 2);
    EXPECT_EQ(RowTexts(&list), (std::vector<std::string>{"x||", "y||", "z||", "w||"}));
    RefillRows(&list, {"only||"});
    EXPECT_EQ(list.count(), 1);
    EXPECT_NE(list.currentRow(), 2);
}

}  // namespace
}  // namespace qm

namespace qm {
namespace {

// The ink of one row of a list drawn to an image: its leftmost and rightmost
// columns and its darkest grey level (255 when the row is blank).
struct TInk {
    int Left = -1;
    int Right = -1;
    int Darkest = 255;
};

TInk RowInk(const QImage& image, const QRect& row) {
    TInk ink;
    for (int y = row.top(); y <= row.bottom(); ++y) {
        for (int x = row.left(); x <= row.right(); ++x) {
            const int grey = qGray(image.pixel(x, y));
            if (grey > 200) continue;
            ink.Darkest = std::min(ink.Darkest, grey);
            if (ink.Left < 0 || x < ink.Left) ink.Left = x;
            ink.Right = std::max(ink.Right, x);
        }
    }
    return ink;
}

TEST(RowListDelegate, DrawsColumnsUnderTheHeaderAndDisabledRowsInGreyWithoutTheMarker) {
    QWidget window;
    QHeaderView* header = MakeColumnHeader("Header", {{"A", 60}, {"B", 80}}, &window);
    QListWidget list;
    list.setFrameShape(QFrame::NoFrame);
    list.resize(200, 120);
    UseRowDelegate(&list, TDisabledLook{QColor(128, 128, 128), false, false}, header);
    RefillRows(&list, {"Wm||Wm||", "<!--Wm||Wm||", "||Wm||"});
    list.show();

    const QImage image = list.viewport()->grab().toImage();
    const TInk normal = RowInk(image, list.visualItemRect(list.item(0)));
    const TInk disabled = RowInk(image, list.visualItemRect(list.item(1)));
    const TInk second = RowInk(image, list.visualItemRect(list.item(2)));
    ASSERT_GE(normal.Left, 0);
    EXPECT_LT(normal.Darkest, 80);     // black text
    EXPECT_GE(disabled.Darkest, 100);  // grey text only
    // The marker is not drawn: both rows put their ink in the same columns
    // (give or take the edge pixels, which grey text leaves paler).
    EXPECT_NEAR(disabled.Left, normal.Left, 2);
    EXPECT_NEAR(disabled.Right, normal.Right, 2);
    // The second column starts where the header's second section does.
    EXPECT_GE(second.Left, 60);
    EXPECT_EQ(second.Right, normal.Right);

    header->resizeSection(0, 100);
    list.viewport()->update();
    const QImage wider = list.viewport()->grab().toImage();
    EXPECT_GE(RowInk(wider, list.visualItemRect(list.item(2))).Left, 100);
}

}  // namespace
}  // namespace qm
