/*
 * Builds the HTML directory listing for a web user. At the virtual root it writes one folder row
 * per alias of the account's virtual directories; in a real folder it writes the folder's contents
 * from a scan, either kept in a cache or made fresh. BuildListingPage wraps the table in the page
 * head, a toolbar and the page foot, while AppendDirListing writes the table alone. TListingWriter
 * appends the header, the rows and the totals, in that order, into one output string, and owns a
 * TDateWriter that reuses the last date text it formatted. The string-argument overloads first
 * look up the virtual directories or the mapped folder, then point a TListingPlace at the result
 * and at the shared scan cache.
 */
#include "html/dir_listing.h"

#include <sys/stat.h>

#include <cstdint>
#include <ctime>
#include <vector>

#include "accounts/accounts.h"
#include "accounts/user_data.h"
#include "html/folder_scan.h"
#include "html/folder_scan_cache.h"
#include "html/html_escape.h"
#include "html/name_order.h"
#include "html/page_frame.h"
#include "html/url_encode.h"
#include "log/log_list.h"
#include "util/date_time.h"
#include "util/number_text.h"
#include "util/path_text.h"
#include "util/url_path.h"

namespace qm {

using namespace std::string_view_literals;

namespace {

// Fills a column that has nothing to show, such as the Size cell of a folder row or an Action cell
// without a form, so that every row keeps the header's column count.
constexpr std::string_view kEmptyCell = "    <td></td>\r\n";

// A known entry takes its size and modification time straight from the stat result.
TEntryInfo InfoOf(const struct stat& info) { return {TEntryInfo::kKnown, info.st_size, info.st_mtime}; }

// Writes dates as util's DateTimeToText does (the locale's short date, then a
// space and "%X" unless the time is exactly midnight), straight from the
// file time and into the page, since a large folder writes one per row.
class TDateWriter {
 public:
  // kNoDate writes nothing; kVanished writes the text of date 0, formatted once per writer; a
  // known entry reuses the cached text when its time matches the previous entry's time.
  void Append(std::string& out, const TEntryInfo& entry) {
    if (entry.state == TEntryInfo::kNoDate) return;
    if (entry.state == TEntryInfo::kVanished) {
      if (fZeroDate.empty()) fZeroDate = DateTimeToText(0);
      out.append(fZeroDate);
      return;
    }
    // Files saved together share their time; the last text is kept for them.
    if (fLastLength == 0 || entry.mtime != fLastTime) {
      std::tm local{};
      // When the time cannot be converted, no date is written and the cache is left as it was.
      if (localtime_r(&entry.mtime, &local) == nullptr) return;
      // Fetched on first use and then kept for every later row written by this writer.
      if (fDateFormat.empty()) fDateFormat = ShortDateFormat();
      size_t length = std::strftime(fLastText, sizeof fLastText, fDateFormat.c_str(), &local);
      // Midnight gets the date alone: 00:00:00 stops here, while 00:00:01 gets a space and the
      // "%X" time after the date.
      if (local.tm_hour != 0 || local.tm_min != 0 || local.tm_sec != 0) {
        fLastText[length++] = ' ';
        length += std::strftime(fLastText + length, sizeof fLastText - length, "%X", &local);
      }
      fLastTime = entry.mtime;
      // A length of 0 marks the cache as empty, so the first known entry is always formatted.
      fLastLength = length;
    }
    out.append(fLastText, fLastLength);
  }

 private:
  std::string fZeroDate;
  std::string fDateFormat;
  std::time_t fLastTime = 0;
  size_t fLastLength = 0;
  // Holds the last formatted date and time; only its first fLastLength bytes are meaningful.
  char fLastText[128];
};

// True when the name ends in a dot and three letters that fold to jpg or bmp: "a.JPG" passes,
// since 'J' | 0x20 is 'j', while "a.jpeg" fails because its fourth-last byte is not a dot.
bool HasPreviewExtension(std::string_view name) {
  if (name.size() < 4 || name[name.size() - 4] != '.') return false;
  const std::string_view letters = name.substr(name.size() - 3);
  // Setting 0x20 lowers an ASCII capital and no other byte becomes a letter.
  const auto is = [&](std::string_view wanted) {
    for (size_t i = 0; i < 3; ++i) {
      if ((letters[i] | 0x20) != wanted[i]) return false;
    }
    return true;
  };
  return is("jpg") || is("bmp");
}

// Opens the icon cell and leaves the img src attribute open; the caller appends the address and
// closes the cell.
void AppendIconCell(std::string& out, const TPageLook& look) {
  out.append("    <td width=16 style=\"background: ").append(look.Color_Body).append("; \">");
  out.append("<img style=\"width: 99%;\" src=\"");
}

// Keeps references to the output, the look and the account, so it must not outlive them. Calls go
// Header, then Reserve and BackToRootRow, the folder rows, BeginFiles, the file rows and finally
// Totals.
class TListingWriter {
 public:
  TListingWriter(std::string& out, const TPageLook& look, const TUserData& account, std::string_view iconPrefix)
      : fOut(out),
        fLook(look),
        fAccount(account),
        fIconPrefix(iconPrefix),
        fShowAction(account.allow_deletefile || account.allow_deletedirectory) {}

  void Header() {
    fOut.append("\r\n<!-- START of QUILL GENERATED DIRLIST -->\r\n\r\n");
    fOut.append("<table bgcolor=").append(fLook.Color_Listing);
    fOut.append(" class=\"evenOddColorTable\" style=\"width: 100%; \">\r\n");
    fOut.append(
        "  <tr valign=top>\r\n"
        "    <td width=25></td>\r\n"
        "    <td><i>Filename</i></td>\r\n"
        "    <td width=110><i>Size</i></td>\r\n"
        "    <td width=150><i>Date</i></td>\r\n");
    // Written under the same condition as each row's Action cell, so the columns line up.
    if (fShowAction) fOut.append("    <td align=right width=90><i>Action</i></td>\r\n");
    fOut.append("  </tr>\r\n");
  }

  void Reserve(size_t more) { fOut.reserve(fOut.size() + more); }

  void BackToRootRow() {
    fOut.append("  <tr>\r\n");
    AppendFolderIcon();
    fOut.append("    <td><a class=\"normal\" href=\"/\">Back to root directory</a></td>\r\n");
    // The two empty cells stand for Size and Date; a third is added for Action when that column is
    // shown.
    fOut.append(kEmptyCell).append(kEmptyCell);
    if (fShowAction) fOut.append(kEmptyCell);
    fOut.append("  </tr>\r\n");
  }

  // A folder row; an empty removeName shows an empty Action cell instead of the remove form.
  void FolderRow(std::string_view href, std::string_view caption, const TEntryInfo& entry, size_t index,
                 std::string_view removeFolder, std::string_view removeName) {
    fOut.append("  <tr>\r\n");
    AppendFolderIcon();
    fOut.append("    <td><a class=\"normal\" href=\"");
    fOut.append(href);
    fOut.append("\">");
    AppendHtmlEscaped(fOut, caption);
    fOut.append("</a></td>\r\n");
    fOut.append(kEmptyCell);
    fOut.append("    <td>");
    fDates.Append(fOut, entry);
    fOut.append("</td>\r\n");
    if (fShowAction) {
      if (!removeName.empty()) {
        // The form is named fd plus the caller's index, which at the virtual root is the row's
        // sorted position.
        fOut.append("    <td align=right width=90><form name=\"fd").append(std::to_string(index));
        fOut.append("\" method=\"post\"><input type=hidden name=\"act\" value=\"RMD\">");
        fOut.append("<input type=hidden name=\"dir\" value=\"");
        AppendHtmlEscaped(fOut, removeFolder);
        // The folder ends in a separator, so the two escaped parts joined together form the
        // folder's full mapped path.
        AppendHtmlEscaped(fOut, removeName);
        fOut.append("\"><input type=submit value=\"remove\" class=\"btn\" style=\"width: 99%\"></form></td>\r\n");
      } else {
        fOut.append(kEmptyCell);
      }
    }
    fOut.append("  </tr>\r\n");
  }

  // Encodes what every file row of one folder shares, once for all rows.
  void BeginFiles(std::string_view urlPath, std::string_view realFolder, std::string_view mappedFolder) {
    // Builds the per-folder prefixes once; FileRow reuses them, so BeginFiles must come before any
    // file row.
    fFileRowStart.assign("  <tr>\r\n");
    AppendIconCell(fFileRowStart, fLook);
    // The icon's address carries the file's full real path after the prefix.
    fFileRowStart.append(fIconPrefix);
    // The icon address becomes the prefix, then the encoded real folder, then the encoded file
    // name that FileRow appends.
    AppendUrlEncoded(fFileRowStart, realFolder);
    fLinkStart.assign("\"> </td>\r\n    <td><a class=\"normal\" href=\"");
    AppendUrlEncoded(fLinkStart, urlPath);
    fPreviewStart.assign("<br><img border=0 src=\"/QUILLPREVIEW/");
    AppendUrlEncoded(fPreviewStart, mappedFolder);
    fDeleteStart.assign(
        "    <td align=right width=90><form method=\"post\"><input type=hidden name=\"act\" value=\"DEL\">"
        "<input type=hidden name=\"filename\" value=\"");
    // HTML-escaped rather than URL-encoded, since this text is a form value and not an address.
    AppendHtmlEscaped(fDeleteStart, mappedFolder);
  }

  // A file row of the folder given to BeginFiles.
  void FileRow(std::string_view name, const TEntryInfo& entry) {
    // The name is encoded once and used three times: in the icon address, the link and the
    // preview.
    fEncodedName.clear();
    AppendUrlEncoded(fEncodedName, name);
    fOut.append(fFileRowStart).append(fEncodedName);
    fOut.append(fLinkStart).append(fEncodedName).append("\">"sv);
    AppendHtmlEscaped(fOut, name);
    fOut.append("</a>"sv);
    if (fLook.previewpictures && HasPreviewExtension(name)) {
      fOut.append(fPreviewStart).append(fEncodedName).append("\">"sv);
    }
    fOut.append("</td>\r\n    <td>"sv).append(FormatByteSize(entry.size)).append("</td>\r\n    <td>"sv);
    fDates.Append(fOut, entry);
    fOut.append("</td>\r\n"sv);
    if (fShowAction) {
      // When the Action column exists only because of the delete-directory right, file rows get an
      // empty cell there.
      if (fAccount.allow_deletefile) {
        fOut.append(fDeleteStart);
        AppendHtmlEscaped(fOut, name);
        fOut.append(
            "\"><input type=submit value=\"delete\" class=\"btn\" style=\"width: 99%\"></form></td>\r\n"sv);
      } else {
        fOut.append(kEmptyCell);
      }
    }
    fOut.append("  </tr>\r\n"sv);
  }

  void Totals(size_t files, int64_t bytes) {
    // Closes the table, so nothing may be written through this writer after Totals.
    fOut.append("  <tr valign=top>\r\n    <td colspan=6><i>").append(std::to_string(files)).append(" items (");
    fOut.append(FormatByteSize(bytes)).append(")</i></td>\r\n  </tr>\r\n");
    fOut.append("</table>\r\n\r\n<!-- End of QUILL GENERATED DIRLIST -->\r\n");
  }

 private:
  void AppendFolderIcon() {
    AppendIconCell(fOut, fLook);
    // Every folder uses the same icon file, appended right after the icon prefix.
    fOut.append(fIconPrefix).append("FolderExt.bmp\"></td>\r\n");
  }

  std::string& fOut;
  const TPageLook& fLook;
  const TUserData& fAccount;
  std::string_view fIconPrefix;
  bool fShowAction;
  TDateWriter fDates;
  std::string fFileRowStart;  // the row's start up to the icon's file name
  std::string fLinkStart;     // from after the icon's file name up to the link's file name
  std::string fPreviewStart;  // the preview's start up to its file name
  std::string fDeleteStart;   // the Action cell up to the file name
  // Reused for each row to avoid a fresh allocation per file.
  std::string fEncodedName;
};

// The top of the account's tree: one folder per virtual directory.
void AppendVirtualRoot(TListingWriter& writer, const TStringList& virtualDirs) {
  // Entries look like "Music=/srv/Music"; an entry without '=' becomes an alias made of the whole
  // entry, with no disk folder and hence no date.
  TNameOrder folders;
  std::vector<std::string_view> diskFolders;
  folders.Reserve(virtualDirs.size(), 256);
  for (const auto& entry : virtualDirs) {
    const auto equals = entry.find('=');
    const std::string_view alias = std::string_view(entry).substr(0, equals);
    folders.Add(alias);
    // Stored in the order the aliases were added, so that order[i], which maps a sorted position
    // to that order, indexes both lists.
    diskFolders.push_back(equals == std::string::npos ? std::string_view() : std::string_view(entry).substr(equals + 1));
  }
  const auto order = folders.Sorted();
  std::string href;
  for (size_t i = 0; i < order.size(); ++i) {
    const std::string_view alias = folders.Name(order[i]);
    // Each row shows the date of the folder its alias stands for.
    TEntryInfo entry{TEntryInfo::kNoDate, -1, 0};
    struct stat info;
    // Copied into a std::string because stat needs a null-terminated path.
    const std::string diskFolder(diskFolders[order[i]]);
    if (!diskFolder.empty() && ::stat(diskFolder.c_str(), &info) == 0) entry = InfoOf(info);
    // Links always lead below "/", whatever path led to this listing.
    href.clear();
    href.push_back('/');
    AppendUrlEncoded(href, alias);
    // Rows at the virtual root never get a remove form.
    writer.FolderRow(href, alias, entry, i, {}, {});
  }
  DebugTrace("createhtmlfolder: 0 files, " + std::to_string(order.size()) + " directories.");
  // The virtual root reports 0 items and 0 bytes.
  writer.Totals(0, 0);
}

// A real folder, from one scan of it (kept or fresh).
void AppendRealFolder(TListingWriter& writer, const TUserData& account, const TFolderScan& scan,
                      std::string_view urlPath, std::string_view realFolder, std::string_view mappedFolder) {
  // One growth for the whole table: a row is about 600 bytes of markup plus
  // its name three or four times and the folder paths, some of it encoded.
  const size_t entries = scan.folders.size() + scan.files.size();
  // For example, 10 entries with 20-byte paths reserve 2048 + 10 × (700 + 2 × 60) = 10,248 bytes,
  // plus six times the scan's total name bytes.
  writer.Reserve(2048 + entries * (700 + 2 * (realFolder.size() + mappedFolder.size() + urlPath.size())) +
                 scan.nameBytes * 6);
  writer.BackToRootRow();

  const std::string parentHref = UrlEncodePath(ParentUrlPath(RemoveTrailingSlash(urlPath)));
  const bool mayRemove = account.allow_deletedirectory && urlPath != "/";
  std::string href;
  for (size_t i = 0; i < scan.folders.size(); ++i) {
    const TScannedEntry& folder = scan.folders[i];
    // The ".." entry is shown as a link to the parent path, with no remove form.
    if (folder.name == "..") {
      writer.FolderRow(parentHref, "Up to higher level directory", folder.info, i, {}, {});
      continue;
    }
    href.clear();
    AppendUrlEncoded(href, urlPath);
    // urlPath ends in a slash, so the encoded name follows it directly.
    AppendUrlEncoded(href, folder.name);
    writer.FolderRow(href, folder.name, folder.info, i, mappedFolder, mayRemove ? folder.name : std::string_view());
  }
  writer.BeginFiles(urlPath, realFolder, mappedFolder);
  for (const TScannedEntry& file : scan.files) writer.FileRow(file.name, file.info);
  DebugTrace("createhtmlfolder: " + std::to_string(scan.files.size()) + " files, " +
             std::to_string(scan.folders.size()) + " directories.");
  // The count covers files only, while the byte total comes from the scan.
  writer.Totals(scan.files.size(), scan.byteTotal);
}

// BuildListingPage, AppendDirListing and LookUpPlace all use this same test, so the toolbar, the
// table and the lookup agree on which view applies.
bool IsVirtualRoot(std::string_view realFolder, std::string_view urlPath) {
  return realFolder.empty() || urlPath == "/";
}

// act and caption are appended unescaped; only curr is escaped.
void AppendToolbarCell(std::string& out, std::string_view act, std::string_view caption, std::string_view curr) {
  out.append(
      "    <td>\r\n"
      "    <form method=\"post\">\r\n"
      "    <input type=hidden name=\"act\" value=\"");
  out.append(act).append("\">\r\n    <input type=hidden name=\"curr\" value=\"");
  AppendHtmlEscaped(out, curr);
  out.append("\">\r\n    <input type=submit class=\"btn\" value=\"").append(caption).append("\">\r\n");
  out.append("    </form>\r\n    </td>\r\n");
}

}  // namespace

void AppendDirListing(std::string& out, const TPageLook& look, const TUserData& account, const TListingPlace& place) {
  // Gives the path a trailing slash, so that "/" is recognised and names can be appended to it
  // directly.
  const std::string urlPath = AddTrailingSlash(place.requestedPath);
  TListingWriter writer(out, look, account, place.iconPrefix);
  writer.Header();
  if (IsVirtualRoot(place.realFolder, urlPath)) {
    // Used when the place gives no list, so the root still lists zero folders.
    static const TStringList kNone;
    AppendVirtualRoot(writer, place.virtualDirs != nullptr ? *place.virtualDirs : kNone);
  } else {
    const std::string realFolder = AddTrailingSeparator(place.realFolder, kPathDelimiter);
    // A trailing separator lets file names be appended directly to both folders.
    const std::string mappedFolder = AddTrailingSeparator(place.mappedFolder, kPathDelimiter);
    // The scan is of the mapped folder: taken from the given cache when there is one, else made
    // fresh.
    const auto scan = place.scans != nullptr ? place.scans->Get(mappedFolder) : ScanFolder(mappedFolder);
    AppendRealFolder(writer, account, *scan, urlPath, realFolder, mappedFolder);
  }
}

std::string BuildListingPage(const TPageLook& look, const TUserData& account, const TListingPlace& place) {
  std::string out;
  // Reserved up front so that the page head and toolbar rarely cause the string to grow.
  out.reserve(16 * 1024);
  AppendPageHead(out, look, place.requestedPath, {});
  out.append("<table>\r\n  <tr>\r\n");
  AppendToolbarCell(out, "REFRESH", "Refresh", account.curr);
  // Uploads and new folders go into a real folder, never into the virtual root.
  const bool inRealFolder = !IsVirtualRoot(place.realFolder, AddTrailingSlash(place.requestedPath));
  if (account.allow_upload && inRealFolder) AppendToolbarCell(out, "UPLOAD", "Upload", account.curr);
  if (account.allow_makedirectory && inRealFolder) AppendToolbarCell(out, "MKDIR", "Make Dir", account.curr);
  out.append(
      "    <td>\r\n"
      "    <form action=\"/\" method=\"post\">\r\n"
      "    <input type=hidden name=\"username\" value=\"Anonymous\">\r\n"
      "    <input type=submit class=\"btn\" value=\"Logout\">\r\n"
      "    </form>\r\n"
      "    </td>\r\n"
      "  </tr>\r\n"
      "</table>\r\n"
      "\r\n"
      "  </td>\r\n"
      "</tr>\r\n"
      "<tr valign=top>\r\n"
      "  <td bgcolor=");
  out.append(look.Color_Header).append(">").append(look.Font_Header).append("Directory Listing of ");
  // The requested path comes from the request, so it is escaped before it goes into the page.
  AppendHtmlEscaped(out, place.requestedPath);
  out.append("</font></td>\r\n</tr>\r\n\r\n<tr valign=top>\r\n<td bgcolor=").append(look.Color_Listing).append(">");
  AppendDirListing(out, look, account, place);
  out.append("</td>\r\n</tr>\r\n\r\n");
  AppendPageFoot(out, look);
  return out;
}

namespace {

// Looks up what the listing reads for the account: its virtual directories
// at the root, else the folder its URL path maps to now.
struct TLookedUpPlace {
  // Only one of the two fields is filled, depending on whether the path is the virtual root.
  TStringList virtualDirs;
  std::string mappedFolder;
};

TLookedUpPlace LookUpPlace(const TUserData& account, const std::string& urlPath, const std::string& realFolder) {
  TLookedUpPlace found;
  if (IsVirtualRoot(realFolder, urlPath)) {
    GetVirtualDirectories(account.user, account.pass, found.virtualDirs);
  } else {
    found.mappedFolder = MapVirtualPath(account.user, account.pass, urlPath);
  }
  return found;
}

}  // namespace

std::string BuildListingPage(const TUserData& account, const std::string& requestedPath,
                             const std::string& realFolder, const std::string& /*iconFolder*/,
                             const std::string& iconPrefix) {
  const TLookedUpPlace found = LookUpPlace(account, AddTrailingSlash(requestedPath), realFolder);
  // place points into found, which stays alive until this function returns.
  const TListingPlace place{requestedPath,      realFolder, found.mappedFolder, &found.virtualDirs, iconPrefix,
                            &SharedFolderScans()};
  return BuildListingPage(ReadPageLook(), account, place);
}

std::string BuildDirListing(const TUserData& account, const std::string& urlPath, const std::string& realFolder,
                            bool /*showFolders*/, const std::string& /*iconFolder*/, const std::string& iconPrefix) {
  const TLookedUpPlace found = LookUpPlace(account, AddTrailingSlash(urlPath), realFolder);
  const TListingPlace place{urlPath,    realFolder, found.mappedFolder, &found.virtualDirs, iconPrefix,
                            &SharedFolderScans()};
  std::string out;
  // Unlike BuildListingPage, this returns the table alone, without the page head, toolbar or foot.
  AppendDirListing(out, ReadPageLook(), account, place);
  return out;
}

}  // namespace qm
