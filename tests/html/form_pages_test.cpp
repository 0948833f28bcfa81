/*
 * Tests for the login, upload and make-directory pages, checking each page body character by
 * character between the shared head and foot. BodyOf checks and strips the head, built with an
 * empty style file, and the foot. Each test therefore spells out only the part its page builder
 * adds. The login tests also check what happens to the logo copy under Mainpath's icon-cache
 * folder.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "html/form_pages.h"
#include "html/page_frame.h"
#include "page_test_support.h"

namespace qm {
namespace {

using test::DefaultLook;

// The part of a page between the head (plus its extra CR) and the foot.
std::string BodyOf(const std::string& page, const TPageLook& look, const std::string& title) {
  const std::string head = BuildPageHead(look, title, "");
  const std::string foot = BuildPageFoot(look);
  EXPECT_EQ(page.substr(0, head.size()), head);
  EXPECT_GE(page.size(), head.size() + foot.size());
  EXPECT_EQ(page.substr(page.size() - foot.size()), foot);
  // The body starts right after the head, so every expected body below begins with "\r".
  return page.substr(head.size(), page.size() - head.size() - foot.size());
}

// The login form that follows the logo lines in every login page; rows are joined by CR only and
// every cell uses the white bgcolor.
const char kLoginForm[] =
    "  <form method=\"post\" action=\"/\">\r"
    "    <table>\r"
    "      <tr><td bgcolor=#ffffff>Username</td><td bgcolor=#ffffff>"
    "<input name=\"username\" type=\"edit\" size=20></td></tr>\r"
    "      <tr><td bgcolor=#ffffff>Password</td><td bgcolor=#ffffff>"
    "<input name=\"password\" type=\"password\" size=20></td></tr>\r"
    "      <tr><td bgcolor=#ffffff></td><td bgcolor=#ffffff>"
    "<input type=\"submit\" value=\"LOGIN\" class=\"btn\"></td></tr>\r"
    "    </table>\r"
    "  </form>\r"
    "  <br>\r"
    "</center>\r";

TEST(BuildLoginPage, WithoutALogoStartsTheFormAfterTwoLines) {
  test::TTempFolder data;
  // An empty LogoFile and a path to a file that does not exist both take the no-logo route: a
  // single <br> before the form, and no icon-cache folder made under Mainpath.
  for (const std::string& logo : {std::string(), data.Path() + "missing.png"}) {
    SCOPED_TRACE(logo);
    auto look = DefaultLook();
    look.LogoFile = logo;
    look.Mainpath = data.Path();
    EXPECT_EQ(BodyOf(BuildLoginPage(look), look, "Login"), std::string("\r<center>\r  <br>\r") + kLoginForm);
    EXPECT_FALSE(std::filesystem::exists(data.Path() + "icon-cache"));
  }
}

TEST(BuildLoginPage, CopiesTheLogoOnceAndRefersToTheCopy) {
  test::TTempFolder data;
  test::TTempFolder pictures;
  auto look = DefaultLook();
  look.Mainpath = data.Path();
  look.LogoFile = pictures.Path() + "brand.png";
  // The logo is written through a temporary stream, so it is flushed before BuildLoginPage reads
  // it.
  std::ofstream(look.LogoFile, std::ios::binary) << "first logo";

  // The copy is named logo plus the source's extension, and the page refers to
  // /icon-cache/logo.png rather than to the source path.
  EXPECT_EQ(BodyOf(BuildLoginPage(look), look, "Login"),
            std::string("\r<center>\r  <br>\r  <img src=\"/icon-cache/logo.png\"><br>\r  <br>\r") + kLoginForm);
  EXPECT_EQ(test::ReadFile(data.Path() + "icon-cache/logo.png"), "first logo");

  // Another ".png" logo does not replace the copy.
  look.LogoFile = pictures.Path() + "other.png";
  std::ofstream(look.LogoFile, std::ios::binary) << "second logo";
  // The page still names logo.png, taken from the .png extension of the new source.
  EXPECT_NE(BuildLoginPage(look).find("<img src=\"/icon-cache/logo.png\">"), std::string::npos);
  EXPECT_EQ(test::ReadFile(data.Path() + "icon-cache/logo.png"), "first logo");
  // No temporary files are left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(data.Path() + "icon-cache"),
                          std::filesystem::directory_iterator()),
            1);
}

TEST(BuildLoginPage, KeepsTheImageWhenTheCopyFails) {
  test::TTempFolder pictures;
  auto look = DefaultLook();
  // Mainpath points at folders that do not exist, so no copy can be written; the page still
  // carries an image tag named logo.gif after the .gif source.
  look.Mainpath = pictures.Path() + "no/such/data/";
  look.LogoFile = pictures.Path() + "brand.gif";
  std::ofstream(look.LogoFile, std::ios::binary) << "gif";
  EXPECT_NE(BuildLoginPage(look).find("  <img src=\"/icon-cache/logo.gif\"><br>\r  <br>\r"), std::string::npos);
}

// Lines 1 to 12 shared by the upload and make-directory pages.
std::string BackBar(const std::string& escapedCurr) {
  // escapedCurr goes in unchanged, so callers pass a value already escaped, as the tests do with
  // &amp; and &quot;.
  return "<table style=\"width: 100%;\">\r"
         "<tr valign=top>\r"
         "  <td>\r"
         "    <form method=\"post\">\r"
         "    <input type=hidden name=\"act\" value=\"REFRESH\">\r"
         "    <input type=hidden name=\"curr\" value=\"" +
         escapedCurr +
         "\">\r"
         "    <input type=submit value=\"Back\" class=\"btn\">\r"
         "    </form>\r"
         "  </td>\r"
         "</tr>\r"
         "<tr valign=top>\r"
         "  <td bgcolor=#cccccc>\r";
}

TEST(BuildUploadPage, WritesTheMultipartFormAndEscapedDirectory) {
  const auto look = DefaultLook();
  // The second argument is the curr path, shown escaped in the hidden field; the third is the
  // shown directory, escaped in the font text.
  const std::string page = BuildUploadPage(look, "/srv/a&b/", "/Music/<new>");
  // Unlike the make-directory page, the upload form's inputs run together without CRs, and the
  // centered block opens on the same line as its cell.
  const std::string expected =
      "\r" + BackBar("/srv/a&amp;b/") +
      "    <font face=\"Verdana\" size=3 color=#000000>Current directory /Music/&lt;new&gt;</font>\r"
      "  </td>\r"
      "</tr>\r"
      "<tr valign=top>\r"
      "  <td bgcolor=#ffffff>    <center>\r"
      "    <br>\r"
      "    <table>\r"
      "      <tr>\r"
      "        <td>\r"
      "          <form method=\"post\" enctype=\"multipart/form-data\">"
      "          <input type=file style=\"width: 99%;\" name=\"filename\" class=\"btn\">"
      "          <input type=submit value=\"Upload\" class=\"btn\" style=\"width: 99%\">\r"
      "          </form>\r"
      "        </td>\r"
      "      </tr>\r"
      "    </table>\r"
      "    <br>\r"
      "    </center>\r"
      "  </td>\r"
      "</tr>\r"
      "</table>\r";
  EXPECT_EQ(BodyOf(page, look, "Upload"), expected);
}

TEST(BuildMakeDirPage, WritesTheFolderFormPostingMkdWithCurr) {
  const auto look = DefaultLook();
  // Here curr holds quotes, escaped as &quot; both in the back bar and in the form's own hidden
  // curr field, while the directory shows & as &amp;.
  const std::string page = BuildMakeDirPage(look, "/srv/\"x\"/", "/Music/a&b");
  // The directory text is followed by a CR before </font>, and the form posts act=MKD together
  // with a field named dir.
  const std::string expected =
      "\r" + BackBar("/srv/&quot;x&quot;/") +
      "    <font face=\"Verdana\" size=3 color=#000000>Current directory /Music/a&amp;b\r"
      "</font>\r"
      "  </td>\r"
      "</tr>\r"
      "<tr valign=top>\r"
      "  <td bgcolor=#ffffff>\r"
      "    <center>\r"
      "    <br>\r"
      "    <table>\r"
      "      <tr>\r"
      "        <td>\r"
      "          <form method=post>\r"
      "          <input type=edit name=\"dir\" style=\"width: 99%;\">\r"
      "          <input type=submit value=\"Make Directory\" class=\"btn\" style=\"width: 99%\">\r"
      "          <input type=hidden name=\"act\" value=\"MKD\">\r"
      "          <input type=hidden name=\"curr\" value=\"/srv/&quot;x&quot;/\">\r"
      "          </form>\r"
      "        </td>\r"
      "      </tr>\r"
      "    </table>\r"
      "    <br>\r"
      "    </center>\r"
      "  </td>\r"
      "</tr>\r"
      "</table>\r";
  EXPECT_EQ(BodyOf(page, look, "Make Directory"), expected);
}

}  // namespace
}  // namespace qm
