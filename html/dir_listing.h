#pragma once

#include <string>
#include <string_view>

#include "html/page_look.h"
#include "util/text_list.h"

namespace qm {

struct TUserData;
class TFolderScanCache;

// Where a listing points. The request side resolves the URL path to a disk
// folder; the listing looks the account up again for what it reads.
struct TListingPlace {
  std::string_view requestedPath;  // URL path as requested (decoded), e.g. "/Music/Rock"
  std::string_view realFolder;     // the disk folder it maps to; empty for the virtual root
  std::string_view mappedFolder;   // the folder read from disk, ending in "/"
  const TStringList* virtualDirs;  // the account's alias=folder entries, listed at the root
  std::string_view iconPrefix;     // URL prefix of the icons, "/icon-cache/"
  TFolderScanCache* scans = nullptr;  // where recent scans are kept; null reads the folder afresh
};

// The listing table alone (appended to out, beginning with a line break):
// the virtual directories when place.realFolder is empty or the URL path is
// "/", otherwise the entries of place.mappedFolder, read in one pass (or
// taken from place.scans). Names
// beginning with "." are hidden. Folders, then files, each sorted by
// TNameOrder. The rights of account decide the Action column and buttons.
// Line breaks are CR LF. Any thread.
void AppendDirListing(std::string& out, const TPageLook& look, const TUserData& account, const TListingPlace& place);

// The whole listing page: head, toolbar (Refresh, Upload, Make Dir, Logout),
// the bar naming the folder, the table and the foot.
std::string BuildListingPage(const TPageLook& look, const TUserData& account, const TListingPlace& place);

// The request side's entry: looks the account up again (by account.user and
// account.pass) for its virtual directories or for the folder to read, and
// takes the look from the current settings. Folder scans come through
// SharedFolderScans(). iconFolder is not used.
std::string BuildListingPage(const TUserData& account, const std::string& requestedPath,
                             const std::string& realFolder, const std::string& iconFolder,
                             const std::string& iconPrefix);

// The listing table alone for urlPath (which ends in "/"); showFolders is
// always true and iconFolder not used.
std::string BuildDirListing(const TUserData& account, const std::string& urlPath, const std::string& realFolder,
                            bool showFolders, const std::string& iconFolder, const std::string& iconPrefix);

}  // namespace qm
