#pragma once

#include <string>

#include "platform/bitmap/bitmap.h"
#include "platform/bitmap/picture_size.h"

namespace qm {

// Windows BMP files. Reading understands 1, 4 and 8 bits per pixel with a
// palette, 16 and 32 bits (plain or with colour masks) and 24 bits, bottom-up
// and top-down rows, and the old 12-byte header as well as the 40-byte one and
// its longer successors. Compressed (RLE, JPEG, PNG) BMPs are refused. Every
// reader refuses more than kMaxBitmapPixels pixels and a file shorter than its
// headers promise, before any pixel is read. No reader throws.

// Loads the whole picture at its own size.
bool LoadBmpFile(const std::string& path, TBitmap& bitmap);
bool LoadBmpBytes(const std::string& bytes, TBitmap& bitmap);

// Reads the file row by row straight into the size chooseSize picks, so memory
// stays bounded by the target picture and small buffers whatever the file's size.
bool LoadBmpFileReduced(const std::string& path, const TSizeChooser& chooseSize, TBitmap& bitmap);

// Writes the picture as a 24-bit bottom-up BMP. An empty picture is refused.
bool SaveBmpBytes(const TBitmap& bitmap, std::string& bytes);
bool SaveBmpFile(const TBitmap& bitmap, const std::string& path);

}  // namespace qm
