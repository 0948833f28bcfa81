/*
 * Tests RandomText, which returns the given number of letters followed by the given number of
 * digits. Over many draws the letters come in both cases but are never u or z, the first digit is
 * never '0', and both counts are capped. The checks on the full set of drawn characters use bounds
 * loose enough for random draws.
 */
#include "util/random_text.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>

namespace qm {
namespace {

// Letters and digits of many draws follow the rules: no "u"/"z", both cases, no leading zero.
TEST(RandomText, FollowsTheLetterAndDigitRules) {
    std::set<char> letters;
    std::set<char> firstDigits;
    for (int i = 0; i < 400; ++i) {
        const std::string text = RandomText(4, 4);
        ASSERT_EQ(text.size(), 8u) << text;
        for (int k = 0; k < 4; ++k) {
            ASSERT_TRUE(std::isalpha(static_cast<unsigned char>(text[k]))) << text;
            ASSERT_EQ(std::string("uUzZ").find(text[k]), std::string::npos) << text;
            letters.insert(text[k]);
        }
        for (int k = 4; k < 8; ++k) ASSERT_TRUE(std::isdigit(static_cast<unsigned char>(text[k]))) << text;
        firstDigits.insert(text[4]);
    }
    EXPECT_EQ(firstDigits.count('0'), 0u);
    // 24 letters in two cases give 48; 1600 letters drawn should show more than 30 distinct ones.
    EXPECT_GT(letters.size(), 30u);  // 48 possible: both cases are drawn
    EXPECT_TRUE(letters.count('y') || letters.count('Y'));
}

TEST(RandomText, DigitCountsAreCappedAndClamped) {
    EXPECT_EQ(RandomText(0, 0), "");
    EXPECT_EQ(RandomText(-3, -3), "");
    for (int i = 0; i < 100; ++i) {
        const std::string one = RandomText(0, 1);
        ASSERT_EQ(one.size(), 1u);
        ASSERT_TRUE(one[0] >= '0' && one[0] <= '8') << one;
    }
    // Digits are capped at 9 and letters at 255.
    EXPECT_EQ(RandomText(0, 200).size(), 9u);
    EXPECT_EQ(RandomText(300, 0).size(), 255u);
    // Two 12-letter draws matching by chance is treated as impossible.
    EXPECT_NE(RandomText(12, 0), RandomText(12, 0));
}

}  // namespace
}  // namespace qm
