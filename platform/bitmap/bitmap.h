#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qm {

// Largest picture any reader or TBitmap accepts: 2^28 pixels. Declared sizes
// above it are refused before anything is allocated.
constexpr int64_t kMaxBitmapPixels = int64_t{1} << 28;

struct TRgb {
  uint8_t r = 0;
  uint8_t g = 0;
  uint8_t b = 0;
  bool operator==(const TRgb&) const = default;
};

// A 24-bit colour picture held in memory: rows top-down, 3 bytes per pixel in
// R, G, B order, rows packed without padding (row y starts at y * Width() * 3).
// A plain value: copy and move freely; not safe to change from two threads.
class TBitmap {
 public:
  TBitmap() = default;
  // A black picture of the given size; empty when the size is refused (see SetSize).
  TBitmap(int width, int height);

  // Resizes to width x height and fills with black. Refuses (false, picture left
  // empty) a negative side or more than kMaxBitmapPixels pixels. 0 x n is empty.
  bool SetSize(int width, int height);

  int Width() const { return fWidth; }
  int Height() const { return fHeight; }
  bool Empty() const { return fWidth == 0 || fHeight == 0; }

  // Row y (0 = top), Width() * 3 bytes. y must be in [0, Height()).
  uint8_t* Row(int y) { return fPixels.data() + static_cast<size_t>(y) * RowBytes(); }
  const uint8_t* Row(int y) const { return fPixels.data() + static_cast<size_t>(y) * RowBytes(); }
  size_t RowBytes() const { return static_cast<size_t>(fWidth) * 3; }

  // Pixel access for drawing code; x and y must lie inside the picture.
  TRgb Pixel(int x, int y) const;
  void SetPixel(int x, int y, TRgb colour);
  void Fill(TRgb colour);

 private:
  int fWidth = 0;
  int fHeight = 0;
  std::vector<uint8_t> fPixels;
};

}  // namespace qm
