#include "util/unicode_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace qm {
namespace {

TEST(NextCodePoint, DecodesWellFormedSequencesAndRefusesTheRestByteByByte) {
    struct Row {
        std::string text;
        std::optional<char32_t> value;
        size_t next;  // where the next character starts
    };
    const Row rows[] = {
        {"a", U'a', 1},
        {"\xC3\xA4x", 0xE4, 2},
        {"\xE2\x82\xAC", 0x20AC, 3},
        {"\xF0\x9F\x98\x80", 0x1F600, 4},
        {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
        {"\x80", std::nullopt, 1},              // a continuation byte alone
        {"\xC3", std::nullopt, 1},              // cut short by the end
        {"\xC3x", std::nullopt, 1},             // cut short by an ASCII byte
        {"\xC0\xAF", std::nullopt, 1},          // overlong "/"
        {"\xE0\x81\x81", std::nullopt, 1},      // overlong "A"
        {"\xF0\x80\x80\x80", std::nullopt, 1},  // overlong NUL
        {"\xED\xA0\x80", std::nullopt, 1},      // a surrogate
        {"\xF4\x90\x80\x80", std::nullopt, 1},  // above U+10FFFF
        {"\xFF", std::nullopt, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.text));
        size_t at = 0;
        EXPECT_EQ(NextCodePoint(row.text, at), row.value);
        EXPECT_EQ(at, row.next);
    }
}

TEST(NextCodePoint, StartsWhereItIsToldAndStopsAtTheTextsEnd) {
    const std::string text = "x\xC3\xA4\xE2\x82";  // "ä", then a sequence the end cuts off
    size_t at = 1;
    EXPECT_EQ(NextCodePoint(text, at), char32_t{0xE4});
    EXPECT_EQ(at, 3u);
    EXPECT_EQ(NextCodePoint(text, at), std::nullopt);
    EXPECT_EQ(NextCodePoint(text, at), std::nullopt);
    EXPECT_EQ(at, text.size());
}

TEST(Utf8ToUtf16, ReplacesEachInvalidByte) {
    EXPECT_EQ(Utf8ToUtf16("a\xED\xA0\x80", true), std::string("\0a\xFF\xFD\xFF\xFD\xFF\xFD", 8));
}

}  // namespace
}  // namespace qm
