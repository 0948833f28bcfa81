/*
 * Tests for BuildPageHead, BuildPageFoot and BuildMessagePage, comparing whole pages against
 * hand-written expectations. ExpectedHead spells out the fixed head around a given title and style
 * sheet. BuiltInSheetWithCrLf turns kBuiltInStyleSheet into the text the head embeds. The tests
 * cover the built-in sheet, settings values inserted without escaping, and a style file that is
 * created when missing, read when present and passed over when empty.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "html/page_frame.h"
#include "page_test_support.h"

namespace qm {
namespace {

using test::DefaultLook;

// Every line, the last included, ends in CR LF, matching both the embedded sheet and the file
// written for a missing style file.
std::string BuiltInSheetWithCrLf() {
  std::string sheet;
  for (const auto line : kBuiltInStyleSheet) sheet.append(line).append("\r\n");
  return sheet;
}

// The head as the page layout prescribes it, written out line by line.
std::string ExpectedHead(const std::string& title, const std::string& sheet) {
  // The title arrives already escaped, the name and colours are the ones the tests expect from
  // DefaultLook, and the body's first row is opened but left for the page builders to finish.
  return "<!doctype HTML>\r<html>\r<head>\r\r<title>" + title +
         "</title>\r<META HTTP-EQUIV=\"CACHE-CONTROL\" CONTENT=\"NO-CACHE\">\r\r<style>\r" + sheet +
         "</style>\r\r<script type=\"text/javascript\">\rfunction showhide(divID)\r{\r"
         " \tvar item = document.getElementById(divID);\r\t  if ( item )\r   {\r"
         "     if ( item.className == 'hidden' )\r     {\r"
         "       item.className=(item.className=='hidden')?'unhidden':'hidden';\r     }\r     else\r     {\r"
         "       item.className=(item.className=='unhidden')?'hidden':'unhidden';\r     }\r   }\r}\r</script>\r\r"
         "</head>\r\r<body bgcolor=#efefef><center>\r<table bgcolor=#ffffff style=\"width: 100%;\">\r"
         "<tr valign=top><td bgcolor=#000000><font face=\"Verdana\" size=5 color=#ffffff>Quillmoor</font></td></tr>\r"
         "<tr valign=top><td>\r";
}

// Also the tail of every full page, which the message page test appends after its body.
const char kExpectedFoot[] =
    "\r        <tr valign=top>\r"
    "          <td bgcolor=#cccccc><font face=\"Verdana\" size=3 color=#000000>12/15/24 10:30:00</font></td>\r"
    "        </tr>\r      </table>\r    </center>\r  </body>\r</html>\r";

TEST(BuildPageHead, WritesTheFixedHeadWithTheBuiltInSheetAndEscapedTitle) {
  const std::string sheet = BuiltInSheetWithCrLf();
  // Spot checks of chosen lines pin the built-in sheet's text, so a change to it fails here and
  // not only in the whole-head comparison.
  EXPECT_EQ(kBuiltInStyleSheet[0], "body {font-family: Arial, Verdana; font-size: 14px; font-weight: lighter; }");
  EXPECT_EQ(kBuiltInStyleSheet[2].substr(0, 46), ".btn {background: #3498db; background-image: -");
  EXPECT_EQ(kBuiltInStyleSheet[2].substr(kBuiltInStyleSheet[2].size() - 41), "font-size: 14px; text-decoration: none; }");
  EXPECT_EQ(kBuiltInStyleSheet[13], ".evenOddColorTable tr:nth-child(even) {// background: #FFFFFF; }");
  EXPECT_EQ(kBuiltInStyleSheet[14], ".evenOddColorTable tr:nth-child(odd) {background: #EAEAEA; }");
  // Only the title is escaped here: <, >, & and quotes become entities.
  EXPECT_EQ(BuildPageHead(DefaultLook(), "/a<b>&\"c\"", ""),
            ExpectedHead("/a&lt;b&gt;&amp;&quot;c&quot;", sheet));
}

TEST(BuildPageHead, InsertsSettingsValuesAsStored) {
  auto look = DefaultLook();
  look.ServerName = "<i>My & Co</i>";
  // An empty Background leaves bgcolor= with no value, and the server name goes in with its markup
  // and & unescaped.
  look.Background = "";
  const std::string head = BuildPageHead(look, "t", "");
  EXPECT_NE(head.find("<body bgcolor=><center>\r"), std::string::npos);
  EXPECT_NE(head.find("color=#ffffff><i>My & Co</i></font></td></tr>\r"), std::string::npos);
}

TEST(BuildPageHead, CreatesAMissingStyleFileWithTheBuiltInSheet) {
  test::TTempFolder folder;
  const std::string styleFile = folder.Path() + "new.css";
  // The missing file is written with the built-in sheet, and the head embeds that same text.
  const std::string head = BuildPageHead(DefaultLook(), "t", styleFile);
  EXPECT_EQ(test::ReadFile(styleFile), BuiltInSheetWithCrLf());
  EXPECT_EQ(head, ExpectedHead("t", BuiltInSheetWithCrLf()));
}

TEST(BuildPageHead, UsesTheLinesOfAnExistingStyleFileAndLeavesItAlone) {
  test::TTempFolder folder;
  const std::string styleFile = folder.Path() + "own.css";
  std::ofstream(styleFile, std::ios::binary) << "b {color: red; }\ni {}";
  // LF line ends in the file become CR LF in the head, and a last line with no newline still gets
  // one, while the file itself is left as it was.
  EXPECT_EQ(BuildPageHead(DefaultLook(), "t", styleFile), ExpectedHead("t", "b {color: red; }\r\ni {}\r\n"));
  EXPECT_EQ(test::ReadFile(styleFile), "b {color: red; }\ni {}");

  // An empty file has no lines: the built-in sheet is used.
  std::ofstream(styleFile, std::ios::binary | std::ios::trunc);
  EXPECT_EQ(BuildPageHead(DefaultLook(), "t", styleFile), ExpectedHead("t", BuiltInSheetWithCrLf()));
}

TEST(BuildPageFoot, WritesTheDateBarAndClosingTags) {
  EXPECT_EQ(BuildPageFoot(DefaultLook()), kExpectedFoot);
}

TEST(BuildMessagePage, WritesBackFormDirectoryAndEscapedMessage) {
  // The arguments are the message, the curr for the back form and the shown directory, and all
  // three are escaped.
  const std::string page = BuildMessagePage(DefaultLook(), "File not found /x/<a>&b", "/srv/\"q\"/", "/x/<a>&b");
  // This back form and directory row run on without CRs, unlike the back bar of the upload and
  // make-directory pages.
  const std::string expected =
      ExpectedHead("Error", BuiltInSheetWithCrLf()) +
      "\r<tr valign=top>  <td bgcolor=#cccccc>    <table><tr>      <form method=\"post\"><td>"
      "      <input type=hidden name=\"act\" value=\"REFRESH\">"
      "      <input type=hidden name=\"curr\" value=\"/srv/&quot;q&quot;/\">"
      "      <input type=submit value=\"Back\" class=\"btn\">      </td></form>    </tr></table>  </td></tr>"
      "<tr valign=top>  <td bgcolor=#cccccc>  <font face=\"Verdana\" size=3 color=#000000>Current directory "
      "/x/&lt;a&gt;&amp;b<br>  </td></tr><tr valign=top><td bgcolor=#ffffff><center>\r"
      "  <font color=#ff0000 size=4>\r"
      "  File not found /x/&lt;a&gt;&amp;b\r"
      "  </font>\r"
      "</center>\r"
      "</td></tr>" +
      kExpectedFoot;
  EXPECT_EQ(page, expected);
}

TEST(BuildMessagePage, KeepsTheBackFormWhenCurrIsEmpty) {
  // An empty curr still yields the hidden field with an empty value, and the Back button stays.
  const std::string page = BuildMessagePage(DefaultLook(), "Not allowed", "", "/");
  EXPECT_NE(page.find("<input type=hidden name=\"curr\" value=\"\">      <input type=submit value=\"Back\""),
            std::string::npos);
}

}  // namespace
}  // namespace qm
