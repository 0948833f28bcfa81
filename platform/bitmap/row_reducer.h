#pragma once

#include <cstdint>
#include <vector>

#include "platform/bitmap/bitmap.h"

namespace qm {

// Reduces a picture that arrives one scanline at a time (and each scanline in
// pieces, if wanted) to a smaller picture by averaging the source pixels that
// fall into each target pixel. Only one target row of sums is kept, so memory
// depends on the target width, never on the source size.
//
// Usage: Start, then for every source row in order (top-down or bottom-up, but
// monotone): BeginRow(y), AddPixels(...) until the row's width is reached,
// EndRow(). Finish() after the last row. One object per picture and thread.
class TRowReducer {
 public:
  enum class TOrder { kRgb, kBgr };

  // Target must be 1..source on each side; the target picture is sized here.
  // False when the sizes are out of range or the target cannot be allocated.
  bool Start(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight, TBitmap& target);

  void BeginRow(int sourceY);
  // count pixels of 3 bytes in the given channel order, continuing the row.
  // Pixels past the row's width are ignored.
  void AddPixels(const uint8_t* pixels, int count, TOrder order);
  void EndRow();
  // Writes the last target row; the target picture is complete afterwards.
  void Finish();

 private:
  void FlushRow();

  TBitmap* fTarget = nullptr;
  int fSourceWidth = 0;
  int fSourceHeight = 0;
  int fTargetWidth = 0;
  int fTargetHeight = 0;
  std::vector<int> fColumnStart;  // first source column of each target column, then sourceWidth
  std::vector<uint64_t> fSums;    // R, G, B sums of the current target row
  int fCurrentTargetRow = -1;
  int fRowsInSums = 0;
  int fColumn = 0;  // next source column of the current row
  int fBucket = 0;  // target column that fColumn falls into
};

}  // namespace qm
