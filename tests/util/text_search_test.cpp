#include "util/text_search.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(PosFrom, FindsFromStartAndReportsWholeTextPositions) {
    struct TRow {
        const char* sub;
        const char* text;
        bool ignoreCase;
        int64_t start;
        int64_t expected;
    };
    const TRow rows[] = {
        {"b", "abcabc", false, 0, 2}, {"b", "abcabc", false, 1, 2}, {"b", "abcabc", false, -5, 2},
        {"b", "abcabc", false, 3, 5}, {"c", "abcabc", false, 6, 6}, {"c", "abcabc", false, 7, 0},
        {"", "abc", false, 1, 0},     {"x", "", false, 1, 0},       {"B", "abcabc", false, 1, 0},
        {"B", "abcabc", true, 3, 5},  {"Ä", "xä", true, 1, 2},      {"abcd", "abc", false, 1, 0},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(std::string(row.sub) + " in " + row.text + " from " + std::to_string(row.start));
        EXPECT_EQ(PosFrom(row.sub, row.text, row.ignoreCase, row.start), row.expected);
    }
}

TEST(LastPos, CountsOverlappingOccurrences) {
    EXPECT_EQ(LastPos("aa", "aaaa", false), 3);
    EXPECT_EQ(LastPos("a.b", "x.a.b.a.b", false), 7);
    EXPECT_EQ(LastPos("A", "aXa", true), 3);
    EXPECT_EQ(LastPos("A", "aXa", false), 0);
    EXPECT_EQ(LastPos("", "abc", false), 0);
}

TEST(ReplaceText, ReplacesLeftToRightWithoutRescanning) {
    struct TRow {
        const char* text;
        const char* oldText;
        const char* newText;
        bool ignoreCase;
        const char* expected;
    };
    const TRow rows[] = {
        {"a.b.c", ".", "..", false, "a..b..c"},             // inserted text is not scanned again
        {"aaa", "aa", "b", false, "ba"},                    // left to right, non-overlapping
        {"abc", "", "x", false, "abc"},                     // empty old text: nothing
        {"abc", "b", "b", false, "abc"},                    // equal texts: nothing
        {"xAbxab", "ab", "-", true, "x-x-"},                //
        {"xAbxab", "ab", "-", false, "xAbx-"},              //
        {"Ärger ärger", "ä", "ae", true, "aerger aerger"},  // folded letters keep their byte length
        {"", "a", "b", false, ""},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.text);
        std::string text = row.text;
        ReplaceText(text, row.oldText, row.newText, row.ignoreCase);
        EXPECT_EQ(text, row.expected);
    }
}

TEST(CaseFolding, FoldsOnlyAsciiAndFourAccentedLetters) {
    EXPECT_EQ(LowerCaseText("ABC xyz ÅÄÖÜ É Ñ"), "abc xyz åäöü É Ñ");
    EXPECT_EQ(UpperCaseText("abc XYZ åäöü é ñ"), "ABC XYZ ÅÄÖÜ é ñ");
    // Bytes that only look like the letters' second byte stay: "Å" is C3 85, U+0145 is C5 85.
    EXPECT_EQ(LowerCaseText("\xC5\x85"), "\xC5\x85");
    // A lone C3 byte (a Latin-1 file name) is no lead byte: the letter after it still folds.
    const std::string stray = "\xC3";
    EXPECT_EQ(LowerCaseText(stray + "AB"), stray + "ab");
    EXPECT_EQ(UpperCaseText("x" + stray + "a"), "X" + stray + "A");
    EXPECT_EQ(LowerCaseText(""), "");
}

TEST(CaseFolding, AsciiFoldingLeavesEveryOtherByte) {
    EXPECT_EQ(LowerAsciiText("AZ@[`az .TXT ÅÄÖÜ"), "az@[`az .txt ÅÄÖÜ");
    const std::string nulAndStray("\0\xC3", 2);
    EXPECT_EQ(LowerAsciiText("A" + nulAndStray + "B"), "a" + nulAndStray + "b");
}

TEST(HasControlCharacter, FindsC0ControlsAndDeleteOnly) {
    EXPECT_FALSE(HasControlCharacter(""));
    EXPECT_FALSE(HasControlCharacter("plain name ~ \xC3\xA4 \xC2\x85"));  // a C1 control encoded in UTF-8 is allowed
    for (const char c : {'\0', '\t', '\n', '\r', '\x1F', '\x7F'}) {
        SCOPED_TRACE(static_cast<int>(c));
        EXPECT_TRUE(HasControlCharacter(std::string("a") + c + "b"));
    }
}

}  // namespace
}  // namespace qm
