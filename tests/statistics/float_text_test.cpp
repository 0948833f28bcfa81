/*
 * Checks the number-to-text conversions used by the statistics code. FormatGeneralFloat writes a
 * double in its shortest form, with at most fifteen significant digits and a caller-chosen decimal
 * separator. ParseGeneralFloat reads such text back and leaves its output untouched when it fails.
 * ParseDecimalInt64 reads whole numbers that fit int64_t. A round-trip case ties formatting and
 * parsing together.
 */
#include "statistics/float_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qm {
namespace {

TEST(FormatGeneralFloat, WritesShortestFormWithFifteenDigits) {
    struct Row {
        double value;
        const char* separator;
        const char* expected;
    };
    const Row rows[] = {
        {0, ".", "0"},
        {-0.0, ".", "0"},
        {41641.8125, ".", "41641.8125"},
        {41641.8125, ",", "41641,8125"},
        {0.75, ".", "0.75"},
        {152, ".", "152"},
        {-2.5, ".", "-2.5"},
        {1.0 / 3, ".", "0.333333333333333"},
        {2.0 / 3, ".", "0.666666666666667"},
        {0.1 + 0.2, ".", "0.3"},
        {0.00001, ".", "0.00001"},
        {0.0000123, ".", "0.0000123"},
        {0.000001, ".", "1E-6"},
        {-1.5e-7, ",", "-1,5E-7"},
        {123456789012345.0, ".", "123456789012345"},
        {1e15, ".", "1E15"},
        {1.25e20, ".", "1.25E20"},
        {99999.99999999999, ".", "100000"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.expected);
        EXPECT_EQ(FormatGeneralFloat(row.value, row.separator), row.expected);
    }
}

TEST(ParseGeneralFloat, ReadsNumbersWithTheGivenSeparator) {
    struct Row {
        const char* text;
        const char* separator;
        double expected;
    };
    const Row rows[] = {
        {"41641.8125", ".", 41641.8125},
        {"41641,8125", ",", 41641.8125},
        {" 0.75 ", ".", 0.75},
        {"+2", ".", 2},
        {"-1,5E-7", ",", -1.5e-7},
        {"1E15", ".", 1e15},
        {"0", ".", 0},
        {".5", ".", 0.5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // Starting from -99 shows that each successful parse overwrote the value.
        double value = -99;
        EXPECT_TRUE(ParseGeneralFloat(row.text, row.separator, value));
        EXPECT_DOUBLE_EQ(value, row.expected);
    }
}

TEST(ParseGeneralFloat, RefusesMalformedTextAndLeavesTheValue) {
    struct Row {
        const char* text;
        const char* separator;
    };
    // Each row is malformed for its separator: "1.5" with "," and "1,5" with "." both fail. So do
    // blanks, infinities, NaN, hex, an out-of-range exponent, doubled signs and trailing text.
    const Row rows[] = {{"", "."},      {"   ", "."}, {"abc", "."},   {"1.5", ","},  {"1,5", "."},
                        {"1e", "."},    {"--1", "."}, {"+-1", "."},   {"inf", "."},  {"nan", "."},
                        {"1e999", "."}, {"1 2", "."}, {"12abc", "."}, {"0x10", "."}, {"1.2.3", "."}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        double value = 7;
        EXPECT_FALSE(ParseGeneralFloat(row.text, row.separator, value));
        // The preset 7 must survive every failed parse.
        EXPECT_EQ(value, 7);
    }
}

TEST(ParseGeneralFloat, ReadsBackWhatFormatWrote) {
    const double values[] = {41641.812499999, 1e-9, 3.141592653589793, 0.1, 45000.000011574, -7e300};
    for (const char* separator : {".", ","}) {
        for (double value : values) {
            SCOPED_TRACE(FormatGeneralFloat(value, separator));
            double read = 0;
            ASSERT_TRUE(ParseGeneralFloat(FormatGeneralFloat(value, separator), separator, read));
            // The tolerance is relative, about one part in 1e14, because fifteen significant
            // digits cannot carry every digit of a double such as 3.141592653589793.
            EXPECT_NEAR(read, value, std::fabs(value) * 1e-14);
        }
    }
}

TEST(ParseDecimalInt64, ReadsWholeNumbersThatFit) {
    struct Row {
        const char* text;
        bool ok;
        int64_t expected;
    };
    const Row rows[] = {
        {"152", true, 152},
        {" 7 ", true, 7},
        {"-3", true, -3},
        {"+4", true, 4},
        {"9223372036854775807", true, std::numeric_limits<int64_t>::max()},
        {"9223372036854775808", false, 0},
        {"", false, 0},
        {"12a", false, 0},
        {"1.5", false, 0},
        {"$10", false, 0},
        {"- 1", false, 0},
        {"+-1", false, 0},
        {"+", false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        int64_t value = -99;
        EXPECT_EQ(ParseDecimalInt64(row.text, value), row.ok);
        // A failed parse must leave the preset -99, so on failure the expected value is that
        // marker, not the row's 0. "9223372036854775808" is one past INT64_MAX and is refused.
        EXPECT_EQ(value, row.ok ? row.expected : -99);
    }
}

}  // namespace
}  // namespace qm
