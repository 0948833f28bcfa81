/*
 * Tests the ";"-terminated list helpers and the line splitter. TextToList keeps a piece only when
 * a separator ends it, and ListToText ends every item with one, so the two round-trip. SplitLines
 * ends a line at CR LF, LF or CR and adds no empty line after a final line end.
 */
#include "util/text_list.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(TextToList, KeepsOnlyPiecesFollowedBySeparator) {
    struct TRow {
        const char* text;
        TStringList expected;
    };
    const TRow rows[] = {
        {"a;b;", {"a", "b"}},      {"a;b", {"a"}},  // the final piece without ";" is dropped
        {"a;;b;", {"a", "", "b"}}, {";", {""}},    {"", {}}, {"abc", {}}, {"C:\\a;D:\\b;", {"C:\\a", "D:\\b"}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.text);
        // The "stale" entry shows that the out-parameter form replaces the list, and both forms
        // must give the same result.
        TStringList list = {"stale"};
        TextToList(row.text, list);
        EXPECT_EQ(list, row.expected);
        EXPECT_EQ(TextToList(row.text), row.expected);
    }
}

TEST(ListToText, TerminatesEveryItemAndRoundTrips) {
    EXPECT_EQ(ListToText({}), "");
    EXPECT_EQ(ListToText({"C:\\a", "D:\\b"}), "C:\\a;D:\\b;");
    EXPECT_EQ(ListToText({""}), ";");
    const TStringList list = {"x", "", "y z"};
    EXPECT_EQ(TextToList(ListToText(list)), list);
    EXPECT_EQ(JoinWithSeparator({"a", "b"}, '|'), "a|b|");
    TStringList split;
    // "c" has no closing "|", so it is dropped.
    SplitAtSeparator("a|b|c", split, '|');
    EXPECT_EQ(split, (TStringList{"a", "b"}));
}

TEST(SplitLines, EndsLinesAtCrLfLfOrCrWithoutATrailingEmptyLine) {
    struct TRow {
        const char* text;
        TStringList expected;
    };
    // A CR followed by a CR LF makes two line ends, so "a\r\r\nb" gives "a", "" and "b".
    const TRow rows[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"a\r\n", {"a"}},
        {"a\n\r", {"a", ""}},  // LF then CR: two line ends
        {"\r\n\r\nx", {"", "", "x"}},
        {"a\r\r\nb", {"a", "", "b"}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(testing::PrintToString(std::string(row.text)));
        EXPECT_EQ(SplitLines(row.text), row.expected);
    }
}

}  // namespace
}  // namespace qm
