#pragma once

#include <string>

namespace qm {

// The folder of the data folder that holds the folder picture and the login
// page's logo copy, and the folder picture's file name.
inline constexpr char kIconCacheFolderName[] = "icon-cache";
inline constexpr char kFolderPictureName[] = "FolderExt.bmp";

// The icon-cache folder shipped with the program, with a final "/": beside
// the program (a build tree), else in "../share/quillmoor/" from it (an
// installation). Empty when neither exists.
std::string ShippedIconCacheFolder(const std::string& programFolder);

// Writes the drawn folder picture as "FolderExt.bmp" into iconCacheFolder
// when that file is missing; an existing file is left alone. True when the
// file exists afterwards.
bool EnsureFolderPicture(const std::string& iconCacheFolder);

}  // namespace qm
