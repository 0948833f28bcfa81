#pragma once

#include <string>
#include <vector>

#include "icons/icon_source.h"
#include "icons/mime_database.h"

namespace qm {

// Icons of the desktop: the file name's type from the shared MIME-info
// database, that type's 16 x 16 picture from the icon theme (the named theme,
// then "hicolor"), and a drawn picture when the theme has none. Only a file
// that exists gets a picture. Read-only after construction.
class TFreedesktopIconSource final : public TIconSource {
  public:
    // dataDirs are searched for "mime/" and "icons/" in order; transparent
    // pixels of theme pictures become background.
    TFreedesktopIconSource(const std::vector<std::string>& dataDirs, TRgb background,
                           const std::string& theme = "Adwaita");

    bool SmallIcon(const std::string& path, TBitmap& icon) override;

  private:
    bool LoadThemeIcon(const std::string& iconName, TBitmap& icon) const;

    std::vector<std::string> fDataDirs;
    TRgb fBackground;
    std::vector<std::string> fThemes;
    TMimeDatabase fMime;
};

}  // namespace qm
