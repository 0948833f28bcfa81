/*
 * Locates the icon-cache folder shipped with the program and makes sure it holds the folder
 * picture, both through plain stat checks.
 */
#include "icons/icon_cache_folder.h"

#include <sys/stat.h>

#include "icons/drawn_icons.h"
#include "platform/bitmap/bmp_file.h"

namespace qm {

namespace {

bool IsDirectory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool Exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

std::string WithSlash(const std::string& folder) {
    // An empty folder stays empty, so a path built from it is relative to the working directory.
    return folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

}  // namespace

std::string ShippedIconCacheFolder(const std::string& programFolder) {
    if (programFolder.empty()) return {};
    const std::string base = WithSlash(programFolder);
    // The build-tree folder is tried first, so a program run from its build tree uses that copy
    // even when an installed one exists.
    for (const std::string& candidate :
         {base + kIconCacheFolderName + "/", base + "../share/quillmoor/" + kIconCacheFolderName + "/"}) {
        if (IsDirectory(candidate)) return candidate;
    }
    return {};
}

bool EnsureFolderPicture(const std::string& iconCacheFolder) {
    const std::string path = WithSlash(iconCacheFolder) + kFolderPictureName;
    // Only existence is checked, so an existing file is kept whatever its content or kind. The
    // drawn picture uses a white background.
    if (Exists(path)) return true;
    return SaveBmpFile(DrawnFolderIcon(TRgb{255, 255, 255}), path);
}

}  // namespace qm
