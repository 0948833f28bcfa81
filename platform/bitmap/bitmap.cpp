/*
 * Storage for TBitmap: one packed byte vector of width * height * 3 plus the two sides, which
 * SetSize sets together.
 */
#include "platform/bitmap/bitmap.h"

#include <algorithm>

namespace qm {

TBitmap::TBitmap(int width, int height) { SetSize(width, height); }

bool TBitmap::SetSize(int width, int height) {
  // Clearing first means a refused size leaves an empty picture rather than the old one.
  fWidth = 0;
  fHeight = 0;
  fPixels.clear();
  // The product is taken in 64 bits so that two large int sides cannot overflow; 2^28 pixels is
  // 768 MiB of bytes.
  if (width < 0 || height < 0 || int64_t{width} * height > kMaxBitmapPixels) {
    // On refusal the old picture's memory is released as well.
    fPixels.shrink_to_fit();
    return false;
  }
  fPixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 3, 0);
  fWidth = width;
  fHeight = height;
  return true;
}

TRgb TBitmap::Pixel(int x, int y) const {
  const uint8_t* p = Row(y) + static_cast<size_t>(x) * 3;
  return TRgb{p[0], p[1], p[2]};
}

void TBitmap::SetPixel(int x, int y, TRgb colour) {
  uint8_t* p = Row(y) + static_cast<size_t>(x) * 3;
  p[0] = colour.r;
  p[1] = colour.g;
  p[2] = colour.b;
}

void TBitmap::Fill(TRgb colour) {
  // Steps by whole 3-byte pixels; an empty picture is left untouched.
  for (size_t i = 0; i + 2 < fPixels.size(); i += 3) {
    fPixels[i] = colour.r;
    fPixels[i + 1] = colour.g;
    fPixels[i + 2] = colour.b;
  }
}

}  // namespace qm
