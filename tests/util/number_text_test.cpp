/*
 * Tests the number and text formatting helpers, mostly through table rows: zero-padding of
 * integers, byte sizes stepping up in binary units, durations given as day fractions, and clipping
 * text to one line. Each row runs under SCOPED_TRACE, so a failure names its row.
 */
#include "util/number_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "util/text_clip.h"

namespace qm {
namespace {

TEST(IntToStrPadded, PadsDigitsAfterTheSign) {
    struct TRow {
        int width;
        int64_t value;
        const char* expected;
    };
    // The width counts digits only, so -7 at width 4 becomes "-0007"; a width of zero or less, or
    // below the digit count, adds nothing; int64 minimum must print in full even though negating
    // it would overflow.
    const TRow rows[] = {
        {2, 7, "07"},     {0, 7, "7"}, {-3, 42, "42"}, {2, 123, "123"},
        {4, -7, "-0007"}, {1, 0, "0"}, {3, 0, "000"},  {0, std::numeric_limits<int64_t>::min(), "-9223372036854775808"},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.expected);
        EXPECT_EQ(IntToStrPadded(row.width, row.value), row.expected);
    }
}

TEST(FormatByteSize, SwitchesUnitsAtWholeMultiples) {
    struct TRow {
        int64_t bytes;
        const char* expected;
    };
    // The unit changes at each whole multiple of 1024, so one byte less stays in the lower unit,
    // for example "1024.00 KB"; GB is the largest unit (5 TiB shows as 5120.00 GB), and negative
    // sizes stay in bytes.
    const TRow rows[] = {
        {0, "0 Byte(s)"},           {-1, "-1 Byte(s)"},      {-5000, "-5000 Byte(s)"},
        {1023, "1023 Byte(s)"},     {1024, "1.00 KB"},       {1535, "1.50 KB"},  // 1.4990... rounds up
        {1048575, "1024.00 KB"},    {1048576, "1.00 MB"},    {1572864, "1.50 MB"},
        {1073741823, "1024.00 MB"}, {1073741824, "1.00 GB"}, {int64_t{5} * 1099511627776, "5120.00 GB"},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.bytes);
        EXPECT_EQ(FormatByteSize(row.bytes), row.expected);
    }
}

TEST(FormatDuration, WritesUnwrappedHoursAndPaddedMinutesSeconds) {
    struct TRow {
        double span;
        const char* expected;
    };
    // The span is in days, so 1.5 becomes 36 hours; hours do not wrap at 24, and NaN prints as
    // zero.
    const TRow rows[] = {
        {0.0, "0:00:00"},
        {75.0 / 86400, "0:01:15"},  // must not read as 74.999 s
        {1.5, "36:00:00"},
        {(3600.0 * 100 + 59 * 60 + 59) / 86400, "100:59:59"},
        {59.9 / 86400, "0:00:59"},  // truncated, not rounded
        {-75.0 / 86400, "-0:01:15"},
        {std::numeric_limits<double>::quiet_NaN(), "0:00:00"},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.expected);
        EXPECT_EQ(FormatDuration(row.span), row.expected);
    }
}

TEST(ClipOneLine, ReplacesLineBreaksAndClipsToMaxLength) {
    EXPECT_EQ(ClipOneLine("a\r\nb", 100, "", " "), "a b");
    EXPECT_EQ(ClipOneLine("a\r\nb", 100, "<CR>", "<LF>"), "a<CR><LF>b");
    const std::string long200(200, 'x');
    // With a maximum of 128, 126 characters plus ".." make exactly 128.
    EXPECT_EQ(ClipOneLine(long200, 128, "", ""), std::string(126, 'x') + "..");
    const std::string exactly128(128, 'x');
    EXPECT_EQ(ClipOneLine(exactly128, 128, "", ""), exactly128);
    EXPECT_EQ(ClipOneLine("abcdef", 3, "", ""), "abcdef");  // below 4 never clips
    EXPECT_EQ(ClipOneLine("abcdef", 4, "", ""), "ab..");
    // Replacements count toward the length.
    EXPECT_EQ(ClipOneLine("ab\ncd", 6, "", "----"), "ab--..");
}

TEST(ClipOneLine, NeverSplitsAUtf8Character) {
    // "aä" + "bcd": a cut after 3 bytes would fall inside nothing, after 2 inside "ä".
    EXPECT_EQ(ClipOneLine("a\xC3\xA4"
                          "bcd",
                          4, "", ""),
              "a..");
    // With 5, the cut falls after the two-byte character, so the character is kept whole.
    EXPECT_EQ(ClipOneLine("a\xC3\xA4"
                          "bcd",
                          5, "", ""),
              "a\xC3\xA4..");
}

}  // namespace
}  // namespace qm
