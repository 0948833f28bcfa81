/*
 * Builds the login, upload and make-directory pages as HTML strings. Each page is appended in
 * order: AppendPageHead, its body, then AppendPageFoot. The upload and make-directory bodies share
 * AppendBackBar, which leaves the header cell open for the caller to fill and close. They also
 * share kFormTableStart and kFormTableEnd, with the page's own form opening written between the
 * two. Texts from the request or the account pass through AppendHtmlEscaped, and the logo's
 * extension through URL encoding. The overloads without a look read the current settings on each
 * call.
 */
#include "html/form_pages.h"

#include "accounts/user_data.h"
#include "html/html_escape.h"
#include "html/logo_copy.h"
#include "html/page_frame.h"
#include "html/url_encode.h"
#include "util/file_system.h"

namespace qm {

namespace {

// Lines 1 to 12 shared by the upload and make-directory pages: the Back
// button and the opening of the header bar.
void AppendBackBar(std::string& out, const TPageLook& look, std::string_view curr) {
  // Ends inside an open header cell, so every caller must write the header text and then close the
  // cell and row.
  out.append(
      "<table style=\"width: 100%;\">\r"
      "<tr valign=top>\r"
      "  <td>\r"
      "    <form method=\"post\">\r"
      "    <input type=hidden name=\"act\" value=\"REFRESH\">\r"
      "    <input type=hidden name=\"curr\" value=\"");
  // Escaping stops a quote in curr from ending the value attribute early.
  AppendHtmlEscaped(out, curr);
  out.append(
      "\">\r"
      "    <input type=submit value=\"Back\" class=\"btn\">\r"
      "    </form>\r"
      "  </td>\r"
      "</tr>\r"
      "<tr valign=top>\r"
      "  <td bgcolor=");
  // The colour is written as an unquoted attribute value, as are the other bgcolor values on these
  // pages.
  out.append(look.Color_Header).append(">\r");
}

// The lines around the form of the upload and make-directory pages, up to
// the form's first line and from the line after it.
constexpr std::string_view kFormTableStart =
    "    <br>\r"
    "    <table>\r"
    "      <tr>\r"
    "        <td>\r";
// Closes the form, the inner table, the center and the outer table opened by AppendBackBar, so it
// must follow the page's form fields.
constexpr std::string_view kFormTableEnd =
    "          </form>\r"
    "        </td>\r"
    "      </tr>\r"
    "    </table>\r"
    "    <br>\r"
    "    </center>\r"
    "  </td>\r"
    "</tr>\r"
    "</table>\r";

}  // namespace

std::string BuildLoginPage(const TPageLook& look) {
  std::string out;
  out.reserve(4096);
  AppendPageHead(out, look, "Login", {});
  out.append("\r<center>\r  <br>\r");
  // A regular file only: reading a named pipe would hold the page forever.
  if (IsRegularFile(look.LogoFile)) {
    // For example, ".png" from "/pics/brand.png", or empty when the name has no extension.
    const std::string extension = LogoExtension(look.LogoFile);
    // A failed copy still leaves the reference: the browser shows a missing picture.
    if (!look.Mainpath.empty()) CopyLogoOnce(look.LogoFile, look.Mainpath + "icon-cache/logo" + extension);
    out.append("  <img src=\"/icon-cache/logo");
    // The extension comes from a file name, so it is URL-encoded before going into the src
    // attribute.
    AppendUrlEncoded(out, extension);
    out.append("\"><br>\r  <br>\r");
  }
  const std::string& cell = look.Color_Listing;
  // The fixed action "/" sends the login to the root whatever URL showed the form.
  out.append("  <form method=\"post\" action=\"/\">\r    <table>\r");
  out.append("      <tr><td bgcolor=").append(cell).append(">Username</td><td bgcolor=").append(cell);
  out.append("><input name=\"username\" type=\"edit\" size=20></td></tr>\r");
  out.append("      <tr><td bgcolor=").append(cell).append(">Password</td><td bgcolor=").append(cell);
  out.append("><input name=\"password\" type=\"password\" size=20></td></tr>\r");
  out.append("      <tr><td bgcolor=").append(cell).append("></td><td bgcolor=").append(cell);
  out.append("><input type=\"submit\" value=\"LOGIN\" class=\"btn\"></td></tr>\r");
  out.append("    </table>\r  </form>\r  <br>\r</center>\r");
  AppendPageFoot(out, look);
  return out;
}

std::string BuildLoginPage() { return BuildLoginPage(ReadPageLook()); }

std::string BuildUploadPage(const TPageLook& look, std::string_view curr, std::string_view shown) {
  std::string out;
  // The reserve is only a starting size; escaped characters can make out grow beyond it.
  out.reserve(4096 + curr.size() + shown.size());
  AppendPageHead(out, look, "Upload", {});
  out.append("\r");
  AppendBackBar(out, look, curr);
  out.append("    ").append(look.Font_Header).append("Current directory ");
  AppendHtmlEscaped(out, shown);
  // Closes the header cell that AppendBackBar left open.
  out.append("</font>\r  </td>\r</tr>\r<tr valign=top>\r");
  out.append("  <td bgcolor=").append(look.Color_Listing).append(">    <center>\r");
  out.append(kFormTableStart);
  out.append(
      "          <form method=\"post\" enctype=\"multipart/form-data\">"
      "          <input type=file style=\"width: 99%;\" name=\"filename\" class=\"btn\">"
      "          <input type=submit value=\"Upload\" class=\"btn\" style=\"width: 99%\">\r");
  out.append(kFormTableEnd);
  AppendPageFoot(out, look);
  return out;
}

std::string BuildUploadPage(const TUserData& account, std::string_view shown) {
  // curr comes from the account; shown is written as passed.
  return BuildUploadPage(ReadPageLook(), account.curr, shown);
}

std::string BuildMakeDirPage(const TPageLook& look, std::string_view curr, std::string_view shown) {
  std::string out;
  // curr appears twice on this page, in the Back bar and in the form's hidden field, hence twice
  // its size.
  out.reserve(4096 + 2 * curr.size() + shown.size());
  AppendPageHead(out, look, "Make Directory", {});
  out.append("\r");
  AppendBackBar(out, look, curr);
  out.append("    ").append(look.Font_Header).append("Current directory ");
  AppendHtmlEscaped(out, shown);
  out.append("\r</font>\r  </td>\r</tr>\r<tr valign=top>\r");
  out.append("  <td bgcolor=").append(look.Color_Listing).append(">\r");
  out.append("    <center>\r");
  out.append(kFormTableStart);
  out.append(
      "          <form method=post>\r"
      "          <input type=edit name=\"dir\" style=\"width: 99%;\">\r"
      "          <input type=submit value=\"Make Directory\" class=\"btn\" style=\"width: 99%\">\r"
      "          <input type=hidden name=\"act\" value=\"MKD\">\r"
      "          <input type=hidden name=\"curr\" value=\"");
  // Sends the current folder back with the form, so the new folder's name can be read against it.
  AppendHtmlEscaped(out, curr);
  out.append("\">\r");
  out.append(kFormTableEnd);
  AppendPageFoot(out, look);
  return out;
}

std::string BuildMakeDirPage(const TUserData& account, std::string_view shown) {
  return BuildMakeDirPage(ReadPageLook(), account.curr, shown);
}

}  // namespace qm
