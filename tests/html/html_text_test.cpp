/*
 * Table-driven tests for HtmlEscape and UrlEncodePath, each row pairing an input with its exact
 * expected output and traced by its input.
 */
#include <gtest/gtest.h>

#include "html/html_escape.h"
#include "html/url_encode.h"

namespace qm {
namespace {

TEST(HtmlEscape, ReplacesMarkupCharactersOnly) {
  const struct {
    const char* text;
    const char* expected;
  } rows[] = {
      {"", ""},
      {"plain name.txt", "plain name.txt"},
      {"<b>&\"x\"</b>", "&lt;b&gt;&amp;&quot;x&quot;&lt;/b&gt;"},
      {"&amp;", "&amp;amp;"},
      {"it's ä", "it's ä"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    // Only <, >, & and the double quote are replaced; an apostrophe and non-ASCII text pass
    // through, and an existing entity is escaped again.
    EXPECT_EQ(HtmlEscape(row.text), row.expected);
  }
}

TEST(UrlEncodePath, KeepsUnreservedAndSlashEncodesEveryOtherByte) {
  const struct {
    const char* text;
    const char* expected;
  } rows[] = {
      {"/dir/a#b.txt", "/dir/a%23b.txt"},
      {"/Music/sub folder", "/Music/sub%20folder"},
      {"100%?x=1&y", "100%25%3Fx%3D1%26y"},
      {"a\\b", "a%5Cb"},
      {"Az09-._~/", "Az09-._~/"},
      {"\xC3\xA4.txt", "%C3%A4.txt"},
      {"\"<'>+", "%22%3C%27%3E%2B"},
      {"\x01\x7F\xFF", "%01%7F%FF"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.text);
    // Percent codes are upper-case hex, one per byte, so a multi-byte character becomes several
    // codes.
    EXPECT_EQ(UrlEncodePath(row.text), row.expected);
  }
}

}  // namespace
}  // namespace qm
