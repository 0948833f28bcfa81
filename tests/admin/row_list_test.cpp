#include "admin/row_list.h"

#include <gtest/gtest.h>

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
