#pragma once

#include <string>

#include "platform/bitmap/bitmap.h"
#include "platform/bitmap/picture_size.h"

namespace qm {

// JPEG pictures through libjpeg. Decoding gives 24-bit colour for grey, YCbCr
// and CMYK files alike; it refuses more than kMaxBitmapPixels declared pixels
// and a file that ends before its picture does. A libjpeg error returns false
// to the caller (it never ends the process). Nothing here throws.

// Decodes the whole picture at its own size.
bool DecodeJpegFile(const std::string& path, TBitmap& bitmap);

// Decodes straight into the size chooseSize picks: the decoder's own scaling
// (1/8 to 8/8) takes the smallest scale that still covers the target, and the
// scanlines are averaged down to the exact target as they arrive, so memory
// stays bounded whatever the file's size.
bool DecodeJpegFileReduced(const std::string& path, const TSizeChooser& chooseSize, TBitmap& bitmap);

// Encodes a baseline JPEG of 24-bit colour at the given quality (1..100).
bool EncodeJpeg(const TBitmap& bitmap, int quality, std::string& bytes);

}  // namespace qm
