#pragma once

#include <string>

#include "platform/bitmap/bitmap.h"

namespace qm {

// Reads a PNG icon into a kSmallIconSize square: the picture's transparency
// is blended onto background, and a picture of another size is stretched.
// False (icon untouched) when the file is missing, is no PNG, or declares a
// side above 1024 pixels.
bool LoadPngIcon(const std::string& path, TRgb background, TBitmap& icon);

}  // namespace qm
