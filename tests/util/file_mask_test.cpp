/*
 * Checks MatchesMask, which matches the whole text against a mask. In the mask, * stands for any
 * run of characters, possibly empty, and ? stands for exactly one character. Case is optionally
 * ignored, and brackets are plain characters.
 */
#include "util/file_mask.h"

#include <gtest/gtest.h>

#include <string>

namespace qm {
namespace {

TEST(MatchesMask, WildcardsMatchTheWholeText) {
    struct TRow {
        const char* mask;
        const char* text;
        bool ignoreCase;
        bool expected;
    };
    // Each row gives mask, text, whether case is ignored, and the expected result; an empty mask
    // matches only empty text, and ? never matches nothing.
    const TRow rows[] = {
        {"*.exe", "setup.exe", false, true},
        {"*.exe", "a.exe.exe", false, true},
        {"*.exe", "exe", false, false},
        {"*.exe", "setup.exe.txt", false, false},
        {"*", "", false, true},
        {"*", "anything at all", false, true},
        {"", "", false, true},
        {"", "a", false, false},
        {"?", "", false, false},
        {"?", "a", false, true},
        {"?", "ab", false, false},
        {"a?c", "abc", false, true},
        {"a*b*c", "aXXbYYc", false, true},
        {"a*b*c", "aXXcYYb", false, false},
        {"*.JPG", "photo.jpg", false, false},
        {"*.JPG", "photo.jpg", true, true},
        {"*.jpg", "PHOTO.JPG", true, true},
        {"?.txt", "\xC3\xA4.txt", false, true},  // "?" takes a whole UTF-8 character
        {"*ä*", "xÄy", true, true},
        {"**a", "a", false, true},
        {"*a*", "bbb", false, false},
        {"thumbs.db", "Thumbs.db", false, false},
        {"[ab]", "a", false, false},  // brackets are plain characters
        {"[ab]", "[ab]", false, true},
    };
    for (const TRow& row : rows) {
        // Names the failing row in the output.
        SCOPED_TRACE(std::string(row.mask) + " vs " + row.text);
        EXPECT_EQ(MatchesMask(row.mask, row.text, row.ignoreCase), row.expected);
    }
}

TEST(MatchesMask, ManyStarsDoNotBacktrackExponentially) {
    // Naive recursion would take ages on this; the answer is simply false.
    const std::string mask = "*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*b";
    const std::string text(4000, 'a');
    // The text has no b, so the match must fail; appending b lets the stars absorb all the a's and
    // succeed.
    EXPECT_FALSE(MatchesMask(mask, text, false));
    EXPECT_TRUE(MatchesMask(mask, text + "b", false));
}

}  // namespace
}  // namespace qm
