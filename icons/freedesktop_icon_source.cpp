/*
 * Finds a file's small icon from its name. It checks that the file exists, asks the MIME database
 * for the type of the last path part, and tries that type's icon names in each theme and data
 * folder. When none loads, it falls back to a drawn page icon.
 */
#include "icons/freedesktop_icon_source.h"

#include <sys/stat.h>

#include "icons/drawn_icons.h"
#include "icons/png_icon.h"

namespace qm {

TFreedesktopIconSource::TFreedesktopIconSource(const std::vector<std::string>& dataDirs, TRgb background,
                                               const std::string& theme)
    : fDataDirs(dataDirs), fBackground(background), fMime(dataDirs) {
    // "hicolor" always ends the list and appears there once, even when it is also the named theme;
    // an empty theme name leaves it alone.
    if (!theme.empty() && theme != "hicolor") fThemes.push_back(theme);
    fThemes.emplace_back("hicolor");
}

bool TFreedesktopIconSource::SmallIcon(const std::string& path, TBitmap& icon) {
    struct stat info {};
    // stat only proves that the path exists; folders pass too and get the type that matches their
    // name.
    if (path.empty() || ::stat(path.c_str(), &info) != 0) return false;

    const size_t slash = path.rfind('/');
    // Only the name is matched against the globs; the file's contents are never read.
    const std::string type = fMime.TypeForName(slash == std::string::npos ? path : path.substr(slash + 1));
    for (const std::string& name : fMime.IconNamesFor(type)) {
        if (LoadThemeIcon(name, icon)) return true;
    }
    // Once the file exists the answer is true, so the cache gets an image for every existing file.
    icon = DrawnFileIcon(type, fBackground);
    return true;
}

bool TFreedesktopIconSource::LoadThemeIcon(const std::string& iconName, TBitmap& icon) const {
    // Icon names come from the MIME database, never from a request; still,
    // a name that could leave the theme folder is not one.
    if (iconName.empty() || iconName.find('/') != std::string::npos || iconName.find("..") != std::string::npos) {
        return false;
    }
    // Themes outrank data folders: the named theme is searched in all folders before "hicolor" is
    // tried in any.
    for (const std::string& theme : fThemes) {
        for (const std::string& dir : fDataDirs) {
            if (LoadPngIcon(dir + "/icons/" + theme + "/16x16/mimetypes/" + iconName + ".png", fBackground, icon)) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace qm
