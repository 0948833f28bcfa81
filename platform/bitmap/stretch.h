#pragma once

#include "platform/bitmap/bitmap.h"

namespace qm {

// Draws the whole of src stretched into the rectangle (x, y, width, height) of
// dest; parts of the rectangle outside dest are clipped. A side that shrinks is
// averaged over the source pixels that fall into each target pixel; a side that
// grows repeats the nearest source pixel. Nothing is drawn for an empty src or
// an empty rectangle. src and dest must be different pictures.
void StretchDraw(TBitmap& dest, int x, int y, int width, int height, const TBitmap& src);

// dest becomes a new width x height picture holding src stretched into its full
// rectangle. False (dest empty) when src is empty or the size is refused by TBitmap.
bool StretchBitmap(const TBitmap& src, int width, int height, TBitmap& dest);

}  // namespace qm
