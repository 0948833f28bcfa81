/*
 * Tests three groups of URL helpers: percent-decoding, parsing of the fixed-column HTTP date form,
 * and the slash and backslash rules for URL paths. Each table is run row by row under a trace, so
 * a failure names the input that caused it.
 */
#include <gtest/gtest.h>

#include "util/date_time.h"
#include "util/url_path.h"
#include "util/url_text.h"

namespace qm {
namespace {

TEST(UrlDecode, DecodesPlusAndEscapesAndKeepsMalformedOnes) {
    struct TRow {
        std::string text;
        std::string expected;
    };
    // Taken together, these rows show the decoding rules: an escape needs exactly two hex digits
    // in either case, any malformed escape is copied as it stands, and decoded bytes are never
    // scanned again. So "%2541" gives "%41", not "A", and "%2B" gives a literal plus.
    const TRow rows[] = {
        {"a+b%20c%zz", "a b c%zz"},
        {"%C3%A4", std::string("\xC3\xA4")},  // two bytes, not combined or checked
        {"%c3%a4", std::string("\xC3\xA4")},
        {"%", "%"},
        {"%4", "%4"},
        {"100%", "100%"},
        {"%2541", "%41"},  // a decoded "%" does not start a new escape
        {"%%41", "%A"},
        {"%2B", "+"},  // an escaped "+" stays a plus
        {"%00x", std::string("\0x", 2)},
        {"", ""},
        {"%g1%1g", "%g1%1g"},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(UrlDecode(row.text), row.expected);
    }
}

TEST(ParseHttpDate, ReadsFixedColumnsAndRefusesNonsense) {
    TDateTime expected = 0;
    // ASSERT stops the test if encoding fails, so no later line compares against an unset 0.
    ASSERT_TRUE(TryEncodeDateTime(1994, 11, 6, 8, 49, 37, 0, expected));
    EXPECT_DOUBLE_EQ(ParseHttpDate("Sun, 06 Nov 1994 08:49:37 GMT"), expected);

    TDateTime january = 0;
    ASSERT_TRUE(TryEncodeDateTime(1994, 1, 6, 8, 49, 37, 0, january));
    // A month name that is not matched exactly gives January rather than a refusal, so "xyz" and
    // lowercase "nov" both land on 6 January.
    EXPECT_DOUBLE_EQ(ParseHttpDate("Sun, 06 xyz 1994 08:49:37 GMT"), january);
    EXPECT_DOUBLE_EQ(ParseHttpDate("Sun, 06 nov 1994 08:49:37 GMT"), january);  // month names compare exactly

    TDateTime leapDay = 0;
    ASSERT_TRUE(TryEncodeDateTime(2024, 2, 29, 23, 59, 59, 0, leapDay));
    EXPECT_DOUBLE_EQ(ParseHttpDate("Thu, 29 Feb 2024 23:59:59 GMT"), leapDay);

    // Every refused text must give 0.0, the value ParseHttpDate returns on failure. The list
    // covers texts that are too short, columns that are shifted, digits that are not numbers,
    // impossible days, hours and minutes, year 0, and the hyphenated form with a two-digit year.
    const char* refused[] = {
        "",
        "Sun, 06 Nov 1994",              // too short
        "Sun, 6 Nov 1994 08:49:37 GMT",  // columns shifted
        "Sun, 0x Nov 1994 08:49:37 GMT",
        "Sun, 31 Nov 1994 08:49:37 GMT",  // no such day
        "Sun, 29 Feb 2023 08:49:37 GMT",
        "Sun, 06 Nov 1994 24:00:00 GMT",
        "Sun, 06 Nov 1994 08:60:37 GMT",
        "Sun, 00 Nov 1994 08:49:37 GMT",
        "Sun, 06 Nov 0000 08:49:37 GMT",
        "Sunday, 06-Nov-94 08:49:37 GMT",
    };
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ParseHttpDate(text), 0.0);
    }
}

TEST(UrlPath, SlashAndParentRules) {
    EXPECT_EQ(AddTrailingSlash(""), "/");
    EXPECT_EQ(AddTrailingSlash("/a"), "/a/");
    EXPECT_EQ(AddTrailingSlash("/a/"), "/a/");
    // Only one trailing slash is removed, so "/a//" keeps one, and "/" becomes empty.
    EXPECT_EQ(RemoveTrailingSlash("/"), "");
    EXPECT_EQ(RemoveTrailingSlash("/a//"), "/a/");
    EXPECT_EQ(RemoveTrailingSlash("/a"), "/a");

    struct TRow {
        const char* path;
        const char* parent;
    };
    // The root, the empty path and a one-segment path all have "/" as parent, while a relative
    // path keeps its relative form: "a/b" gives "a".
    const TRow parents[] = {{"/a/b/c", "/a/b"}, {"/a/b", "/a"}, {"/a", "/"}, {"/", "/"}, {"", "/"}, {"a/b", "a"}};
    for (const TRow& row : parents) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(ParentUrlPath(row.path), row.parent);
    }

    // Slashes become backslashes and a single leading separator is dropped, so "//x" keeps one
    // backslash.
    EXPECT_EQ(UrlPathToRelative("/music/a.mp3"), "music\\a.mp3");
    EXPECT_EQ(UrlPathToRelative("//x"), "\\x");  // only one leading separator goes
    EXPECT_EQ(UrlPathToRelative(""), "");
    // Runs of backslashes shrink to one, while forward slashes are left untouched.
    EXPECT_EQ(CollapseBackslashes("\\\\server\\\\\\share\\"), "\\server\\share\\");
    EXPECT_EQ(CollapseBackslashes("a/b//c"), "a/b//c");
}

}  // namespace
}  // namespace qm
