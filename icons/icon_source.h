#pragma once

#include <string>

#include "platform/bitmap/bitmap.h"

namespace qm {

// Where the icon cache gets the small picture for a file type.
class TIconSource {
  public:
    virtual ~TIconSource() = default;

    // Fills icon with the 16 x 16 picture for the file at path. False when
    // there is no file at path or no picture for it. Called with the icon
    // cache's lock held, never for a path the caller has not confined.
    virtual bool SmallIcon(const std::string& path, TBitmap& icon) = 0;
};

// Side of the square icons, in pixels.
constexpr int kSmallIconSize = 16;

}  // namespace qm
