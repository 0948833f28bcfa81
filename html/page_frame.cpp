/*
 * Builds the HTML frame that pages share: a head with the style sheet, a show/hide script, the
 * outer table and title bar, a foot with the date bar and closing tags, and a complete message
 * page built from both. Each Build function reserves a string and calls its Append counterpart.
 * The overloads without a TPageLook read the settings once through ReadPageLook and pass that copy
 * down. The head stops inside an open row and cell of the outer table, and the foot ends that
 * table, the centring, the body and the document.
 */
#include "html/page_frame.h"

#include <sys/stat.h>

#include "accounts/user_data.h"
#include "html/html_escape.h"
#include "util/list_file.h"

namespace qm {

// Used whenever the style file gives no lines. Each entry is written as one line followed by CR
// LF, and a newly named style file is seeded with exactly these lines.
const std::array<std::string_view, 15> kBuiltInStyleSheet = {
    "body {font-family: Arial, Verdana; font-size: 14px; font-weight: lighter; }",
    "table {font-family: Arial, Verdana; font-size: 14px; font-weight: regular; border: none; }",
    ".btn {background: #3498db; background-image: -webkit-linear-gradient(top, #3498db, #2980b9); "
    "background-image: -moz-linear-gradient(top, #3498db, #2980b9); background-image: -ms-linear-gradient(top, "
    "#3498db, #2980b9); background-image: -o-linear-gradient(top, #3498db, #2980b9); background-image: "
    "linear-gradient(to bottom, #3498db, #2980b9); -webkit-border-radius: 28; -moz-border-radius: 28; "
    "border-radius: 28px; font-family: Arial, Verdana; color: #ffffff; font-size: 14px; text-decoration: none; }",
    ".btn:hover {background: #3cb0fd; background-image: -webkit-linear-gradient(top, #3cb0fd, #3498db); "
    "background-image: -moz-linear-gradient(top, #3cb0fd, #3498db); background-image: -ms-linear-gradient(top, "
    "#3cb0fd, #3498db); background-image: -o-linear-gradient(top, #3cb0fd, #3498db); background-image: "
    "linear-gradient(to bottom, #3cb0fd, #3498db); text-decoration: none; }",
    "a.normal:link {text-decoration: none; color: black; font-size: 14px; font-family: arial, verdana; "
    "font-weight: regular; }",
    "a.normal:visited {text-decoration: none; color: blue; font-size: 14px; font-family: arial, verdana; "
    "font-weight: regular}",
    "a.normal:hover {text-decoration: underline; color: red; font-size: 14px; font-family: arial, verdana; "
    "font-weight: regular}",
    "a.normal:active {text-decoration: underline; color: green; font-size: 14px; font-family: arial, verdana; "
    "font-weight: regular}",
    "div.links {border: 5px solid; color: #ffffff; }",
    ".hidden {visibility: hidden; }",
    ".unhidden {visibility: visible; }",
    ".hidden {display: none; }",
    ".unhidden {display: block; }",
    ".evenOddColorTable tr:nth-child(even) {// background: #FFFFFF; }",
    ".evenOddColorTable tr:nth-child(odd) {background: #EAEAEA; }",
};

namespace {

// Head lines between the style sheet and the body; every one ends in CR.
constexpr std::string_view kHeadScript =
    "</style>\r"
    "\r"
    "<script type=\"text/javascript\">\r"
    "function showhide(divID)\r"
    "{\r"
    " \tvar item = document.getElementById(divID);\r"
    "\t  if ( item )\r"
    "   {\r"
    "     if ( item.className == 'hidden' )\r"
    "     {\r"
    "       item.className=(item.className=='hidden')?'unhidden':'hidden';\r"
    "     }\r"
    "     else\r"
    "     {\r"
    "       item.className=(item.className=='unhidden')?'hidden':'unhidden';\r"
    "     }\r"
    "   }\r"
    "}\r"
    "</script>\r"
    "\r"
    "</head>\r"
    "\r";

// Any successful stat counts, whether the path is a file or a folder. A stat failure for any
// reason reads as absent.
bool PathExists(const std::string& path) {
  struct stat info;
  return ::stat(path.c_str(), &info) == 0;
}

}  // namespace

// The style lines are settled before anything is written: the file's lines if the single read
// yields any, otherwise the 15 built-in ones.
void AppendPageHead(std::string& out, const TPageLook& look, std::string_view title, const std::string& styleFile) {
  TStringList styleLines;
  // One attempt only: a page must not wait on a file another program holds.
  if (!styleFile.empty()) LoadListFromFile(styleFile, styleLines, false, 0);
  // A missing, unreadable or empty style file all end here, so the page always gets a sheet.
  if (styleLines.empty()) styleLines.assign(kBuiltInStyleSheet.begin(), kBuiltInStyleSheet.end());

  // Line breaks in the markup are bare CR; only the style lines get CR LF.
  out.append("<!doctype HTML>\r<html>\r<head>\r\r<title>");
  AppendHtmlEscaped(out, title);
  out.append("</title>\r<META HTTP-EQUIV=\"CACHE-CONTROL\" CONTENT=\"NO-CACHE\">\r\r<style>\r");
  for (const auto& line : styleLines) {
    out.append(line);
    out.append("\r\n");
  }
  out.append(kHeadScript);
  // The look fields are spliced in as stored, so Font_Title has to open the font element that the
  // literal "</font>" below closes.
  out.append("<body bgcolor=").append(look.Background).append("><center>\r");
  out.append("<table bgcolor=").append(look.Color_Body).append(" style=\"width: 100%;\">\r");
  out.append("<tr valign=top><td bgcolor=").append(look.Color_Title).append(">");
  out.append(look.Font_Title).append(look.ServerName).append("</font></td></tr>\r");
  // The head ends inside this open cell; the page content follows it, and AppendPageFoot ends the
  // document.
  out.append("<tr valign=top><td>\r");

  // A newly chosen style file starts off with the sheet just used.
  if (!styleFile.empty() && !PathExists(styleFile)) SaveListToFile(styleFile, styleLines, false);
}

// The reserve only sets the starting capacity; a longer head, for example from a large style file,
// still grows the string.
std::string BuildPageHead(const TPageLook& look, std::string_view title, const std::string& styleFile) {
  std::string out;
  out.reserve(4096);
  AppendPageHead(out, look, title, styleFile);
  return out;
}

// Takes a fresh settings snapshot on every call.
std::string BuildPageHead(std::string_view title, const std::string& styleFile) {
  return BuildPageHead(ReadPageLook(), title, styleFile);
}

// Starts with a CR and a new row. The time shown is look.NowText, fixed when the look was read
// rather than when the foot is written.
void AppendPageFoot(std::string& out, const TPageLook& look) {
  out.append("\r        <tr valign=top>\r          <td bgcolor=").append(look.Color_Header).append(">");
  out.append(look.Font_Header).append(look.NowText).append("</font></td>\r");
  out.append("        </tr>\r      </table>\r    </center>\r  </body>\r</html>\r");
}

std::string BuildPageFoot(const TPageLook& look) {
  std::string out;
  AppendPageFoot(out, look);
  return out;
}

std::string BuildPageFoot() { return BuildPageFoot(ReadPageLook()); }

std::string BuildMessagePage(const TPageLook& look, std::string_view message, std::string_view curr,
                             std::string_view shown) {
  std::string out;
  // Reserves room for the fixed markup plus the three texts unescaped; escaping can lengthen them,
  // which just grows the string.
  out.reserve(4096 + message.size() + curr.size() + shown.size());
  // An empty style file name is passed, so the message page uses the built-in sheet and never
  // writes a style file.
  AppendPageHead(out, look, "Error", {});
  out.append("\r<tr valign=top>  <td bgcolor=").append(look.Color_Header).append(">    <table><tr>");
  // The form posts only act=REFRESH and the escaped curr back to the server.
  out.append("      <form method=\"post\"><td>      <input type=hidden name=\"act\" value=\"REFRESH\">");
  out.append("      <input type=hidden name=\"curr\" value=\"");
  AppendHtmlEscaped(out, curr);
  out.append("\">      <input type=submit value=\"Back\" class=\"btn\">      </td></form>    </tr></table>");
  out.append("  </td></tr><tr valign=top>  <td bgcolor=").append(look.Color_Header).append(">  ");
  out.append(look.Font_Header).append("Current directory ");
  AppendHtmlEscaped(out, shown);
  out.append("<br>  </td></tr><tr valign=top><td bgcolor=").append(look.Color_Listing).append("><center>\r");
  out.append("  <font color=#ff0000 size=4>\r  ");
  AppendHtmlEscaped(out, message);
  out.append("\r  </font>\r</center>\r</td></tr>");
  AppendPageFoot(out, look);
  return out;
}

// curr comes from the account record; shown is passed as given, so the caller decides how the
// directory is displayed.
std::string BuildMessagePage(std::string_view message, const TUserData& account, std::string_view shown) {
  return BuildMessagePage(ReadPageLook(), message, account.curr, shown);
}

}  // namespace qm
