/*
 * Stretches a bitmap by averaging. AxisSpans turns each axis into a list of source ranges, one per
 * target index. StretchDraw clips the rectangle to dest. For each visible target row it sums the
 * source block given by the row span and the column span, then writes the rounded mean.
 * StretchBitmap draws into a fresh picture of the requested size and replaces dest only after that
 * succeeds.
 */
#include "platform/bitmap/stretch.h"

#include <algorithm>
#include <vector>

namespace qm {

namespace {

// One axis of the stretch: for target index t, the source range [first, last)
// averaged into it. Shrinking averages the source cells that fall into t;
// growing takes the one source cell nearest to t's centre.
struct TSpan {
  int first;
  int last;
};

std::vector<TSpan> AxisSpans(int source, int target) {
  std::vector<TSpan> spans(static_cast<size_t>(target));
  for (int t = 0; t < target; ++t) {
    if (target <= source) {
      // Shrinking uses ceiling boundaries. Example: source 5, target 2 gives [0,3) and [3,5).
      spans[t].first = static_cast<int>((int64_t{t} * source + target - 1) / target);
      spans[t].last = static_cast<int>((int64_t{t + 1} * source + target - 1) / target);
    } else {
      // Growing takes floor((t + 0.5) * source / target), the cell under t's centre. Example:
      // source 2, target 5 gives 0, 0, 1, 1, 1.
      spans[t].first = static_cast<int>((int64_t{2 * t + 1} * source) / (int64_t{2} * target));
      spans[t].last = spans[t].first + 1;
    }
  }
  return spans;
}

}  // namespace

void StretchDraw(TBitmap& dest, int x, int y, int width, int height, const TBitmap& src) {
  if (src.Empty() || width < 1 || height < 1) return;
  // Only the part of the rectangle inside dest is computed.
  const int x0 = std::max(x, 0);
  const int y0 = std::max(y, 0);
  // Summed in 64 bits, so that x + width cannot overflow int.
  const int x1 = static_cast<int>(std::min<int64_t>(int64_t{x} + width, dest.Width()));
  const int y1 = static_cast<int>(std::min<int64_t>(int64_t{y} + height, dest.Height()));
  if (x0 >= x1 || y0 >= y1) return;

  const std::vector<TSpan> columns = AxisSpans(src.Width(), width);
  const std::vector<TSpan> rows = AxisSpans(src.Height(), height);
  std::vector<uint64_t> sums(static_cast<size_t>(x1 - x0) * 3);
  for (int ty = y0; ty < y1; ++ty) {
    // Spans are indexed from the rectangle's origin, while ty starts at the clipped edge.
    const TSpan rowSpan = rows[ty - y];
    std::fill(sums.begin(), sums.end(), 0);
    for (int sy = rowSpan.first; sy < rowSpan.last; ++sy) {
      const uint8_t* in = src.Row(sy);
      for (int tx = x0; tx < x1; ++tx) {
        const TSpan colSpan = columns[tx - x];
        uint64_t* sum = &sums[static_cast<size_t>(tx - x0) * 3];
        for (int sx = colSpan.first; sx < colSpan.last; ++sx) {
          sum[0] += in[sx * 3];
          sum[1] += in[sx * 3 + 1];
          sum[2] += in[sx * 3 + 2];
        }
      }
    }
    uint8_t* out = dest.Row(ty);
    for (int tx = x0; tx < x1; ++tx) {
      const TSpan colSpan = columns[tx - x];
      // Never zero: every span holds at least one source cell on both axes.
      const uint64_t count = static_cast<uint64_t>(colSpan.last - colSpan.first) * (rowSpan.last - rowSpan.first);
      const uint64_t* sum = &sums[static_cast<size_t>(tx - x0) * 3];
      for (int c = 0; c < 3; ++c) out[tx * 3 + c] = static_cast<uint8_t>((sum[c] + count / 2) / count);
    }
  }
}

bool StretchBitmap(const TBitmap& src, int width, int height, TBitmap& dest) {
  TBitmap result;
  if (src.Empty() || width < 1 || height < 1 || !result.SetSize(width, height)) {
    dest = TBitmap();
    return false;
  }
  StretchDraw(result, 0, 0, width, height, src);
  dest = std::move(result);
  return true;
}

}  // namespace qm
