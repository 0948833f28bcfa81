/*
 * Implements the averaging that TRowReducer promises. Start sizes the target and precomputes where
 * each target column begins in the source. BeginRow maps a source row to its target row and
 * flushes the sums whenever that target row changes. AddPixels adds pixels into per-column sums
 * and may be called several times per row, because it carries its column and bucket position
 * between calls. EndRow counts the source rows now in the sums. FlushRow divides the sums with
 * rounding, writes the target row and clears the sums, and Finish flushes the last row.
 */
#include "platform/bitmap/row_reducer.h"

#include <algorithm>

namespace qm {

bool TRowReducer::Start(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight, TBitmap& target) {
  // Cleared first so that after a failed Start, FlushRow writes nothing.
  fTarget = nullptr;
  if (targetWidth < 1 || targetHeight < 1 || targetWidth > sourceWidth || targetHeight > sourceHeight) return false;
  if (!target.SetSize(targetWidth, targetHeight)) return false;
  fTarget = &target;
  fSourceWidth = sourceWidth;
  fSourceHeight = sourceHeight;
  fTargetWidth = targetWidth;
  fTargetHeight = targetHeight;
  // Source column x belongs to target column floor(x * tw / sw); target column t
  // therefore starts at ceil(t * sw / tw). Every target column gets at least one
  // source column because the target is never wider than the source.
  fColumnStart.resize(static_cast<size_t>(targetWidth) + 1);
  for (int t = 0; t <= targetWidth; ++t) {
    // Ceiling of t * sw / tw. Example: sw 5, tw 2 gives 0, 3, 5, so source columns 0–2 average
    // into column 0 and 3–4 into column 1.
    fColumnStart[t] = static_cast<int>((int64_t{t} * sourceWidth + targetWidth - 1) / targetWidth);
  }
  fSums.assign(static_cast<size_t>(targetWidth) * 3, 0);
  fCurrentTargetRow = -1;
  fRowsInSums = 0;
  fColumn = 0;
  fBucket = 0;
  return true;
}

void TRowReducer::BeginRow(int sourceY) {
  // Floor of y * th / sh. Example: sh 5, th 2 sends rows 0–2 to target row 0 and rows 3–4 to row
  // 1.
  const int targetRow = static_cast<int>(int64_t{sourceY} * fTargetHeight / fSourceHeight);
  if (targetRow != fCurrentTargetRow) {
    FlushRow();
    fCurrentTargetRow = targetRow;
  }
  fColumn = 0;
  fBucket = 0;
}

void TRowReducer::AddPixels(const uint8_t* pixels, int count, TOrder order) {
  const int red = order == TOrder::kRgb ? 0 : 2;
  const int blue = 2 - red;
  while (count > 0 && fColumn < fSourceWidth) {
    const int bucketEnd = fColumnStart[fBucket + 1];
    // Bounded by the bucket's end and by the pixels left, so a piece that ends inside a bucket
    // resumes there on the next call.
    const int n = std::min(bucketEnd - fColumn, count);
    uint64_t r = 0, g = 0, b = 0;
    for (int i = 0; i < n; ++i, pixels += 3) {
      r += pixels[red];
      g += pixels[1];
      b += pixels[blue];
    }
    uint64_t* sum = &fSums[static_cast<size_t>(fBucket) * 3];
    sum[0] += r;
    sum[1] += g;
    sum[2] += b;
    fColumn += n;
    count -= n;
    if (fColumn == bucketEnd) ++fBucket;
  }
}

void TRowReducer::EndRow() { ++fRowsInSums; }

void TRowReducer::Finish() {
  FlushRow();
  fCurrentTargetRow = -1;
}

void TRowReducer::FlushRow() {
  // Nothing to write before the first row, or when no row ended since the last flush.
  if (fTarget == nullptr || fCurrentTargetRow < 0 || fRowsInSums == 0) return;
  uint8_t* out = fTarget->Row(fCurrentTargetRow);
  for (int t = 0; t < fTargetWidth; ++t) {
    // Pixels per bucket times rows; adding half of it rounds to nearest. Example: a sum of 10 over
    // 4 gives (10 + 2) / 4 = 3.
    const uint64_t count = static_cast<uint64_t>(fColumnStart[t + 1] - fColumnStart[t]) * fRowsInSums;
    for (int c = 0; c < 3; ++c) {
      uint64_t& sum = fSums[static_cast<size_t>(t) * 3 + c];
      out[t * 3 + c] = static_cast<uint8_t>((sum + count / 2) / count);
      sum = 0;
    }
  }
  fRowsInSums = 0;
}

}  // namespace qm
