#pragma once

#include <string>

#include "platform/bitmap/bitmap.h"

namespace qm {

// The small pictures drawn by the program itself, for when the icon theme
// has none: a page marked by the type's kind (text, image, audio, video,
// archive, program; a plain page for anything else). 16 x 16 on background.
TBitmap DrawnFileIcon(const std::string& mimeType, TRgb background);

// The folder picture shipped as the icon-cache folder's "FolderExt.bmp".
TBitmap DrawnFolderIcon(TRgb background);

}  // namespace qm
