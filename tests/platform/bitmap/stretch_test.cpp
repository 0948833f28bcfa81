/*
 * Checks StretchBitmap and StretchDraw on small pictures whose red channel carries a number, so
 * that whole pictures compare as integer lists in row order. Shrinking is expected to average
 * whole blocks, growing to repeat pixels, and drawing to clip to both the target rectangle and the
 * destination.
 */
#include "platform/bitmap/stretch.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/platform/bitmap/picture_test_util.h"

namespace qm {
namespace {

// A picture whose red channel carries the pixel's value, the other two 0.
TBitmap Grey(int width, int height, const std::vector<int>& values) {
  TBitmap picture(width, height);
  // Index i maps to x = i % width and y = i / width, so values needs width * height entries in row
  // order.
  for (int i = 0; i < width * height; ++i) picture.SetPixel(i % width, i / width, TRgb{uint8_t(values[i]), 0, 0});
  return picture;
}

std::vector<int> Values(const TBitmap& picture) {
  std::vector<int> out;
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) out.push_back(picture.Pixel(x, y).r);
  }
  return out;
}

// For "halve", each 2 x 2 block is averaged. Top left is (0+20+40+100)/4 = 40 and bottom right is
// (10+30+50+70)/4 = 40. In the last case the columns repeat and the rows average: (10+30)/2 = 20
// and (90+50)/2 = 70.
TEST(StretchBitmap, AveragesWhenShrinkingAndRepeatsWhenGrowing) {
  const TBitmap square = Grey(4, 4, {0, 20, 100, 100,  //
                                     40, 100, 100, 100,  //
                                     200, 200, 10, 30,   //
                                     200, 200, 50, 70});
  struct TCase {
    const char* name;
    TBitmap source;
    int width, height;
    std::vector<int> expected;
  } cases[] = {
      {"halve", square, 2, 2, {40, 100, 200, 40}},
      {"to one pixel", square, 1, 1, {95}},  // 1520 / 16
      {"columns only", square, 2, 4, {10, 100, 70, 100, 200, 20, 200, 60}},
      {"same size", square, 4, 4, Values(square)},
      {"grow", Grey(2, 1, {10, 90}), 4, 2, {10, 10, 90, 90, 10, 10, 90, 90}},
      {"grow one side, shrink the other", Grey(2, 2, {10, 90, 30, 50}), 4, 1, {20, 20, 70, 70}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TBitmap out;
    ASSERT_TRUE(StretchBitmap(c.source, c.width, c.height, out));
    EXPECT_EQ(out.Width(), c.width);
    EXPECT_EQ(out.Height(), c.height);
    EXPECT_EQ(Values(out), c.expected);
  }
  // Starts at 1 x 1, so the Empty check shows that a failed stretch clears its output.
  TBitmap out(1, 1);
  EXPECT_FALSE(StretchBitmap(TBitmap(), 2, 2, out));
  EXPECT_TRUE(out.Empty());
  EXPECT_FALSE(StretchBitmap(square, 0, 2, out));
}

TEST(StretchDraw, DrawsOnlyInsideTheRectangleAndTheTarget) {
  TBitmap dest = test::SolidBitmap(4, 3, TRgb{1, 2, 3});
  // A 2 x 2 rectangle hanging over the right edge: only its left column lands.
  StretchDraw(dest, 3, 1, 2, 2, test::SolidBitmap(8, 8, TRgb{9, 9, 9}));
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) {
      SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
      // The rectangle covers x 3..4 and y 1..2. The target is 4 x 3, so only (3,1) and (3,2)
      // remain. The source is a single colour, so scaling cannot change the expected value.
      const bool inside = x == 3 && y >= 1;
      EXPECT_EQ(dest.Pixel(x, y), (inside ? TRgb{9, 9, 9} : TRgb{1, 2, 3}));
    }
  }
  // Fully outside, empty or from an empty picture: nothing changes.
  const std::vector<int> before = Values(dest);
  // A rectangle from -5 to -2 lies wholly to the upper left. The next one starts at x = 4, just
  // past the last column.
  StretchDraw(dest, -5, -5, 3, 3, test::SolidBitmap(2, 2, TRgb{7, 7, 7}));
  StretchDraw(dest, 4, 0, 3, 3, test::SolidBitmap(2, 2, TRgb{7, 7, 7}));
  StretchDraw(dest, 0, 0, 0, 3, test::SolidBitmap(2, 2, TRgb{7, 7, 7}));
  StretchDraw(dest, 0, 0, 3, 3, TBitmap());
  EXPECT_EQ(Values(dest), before);
}

}  // namespace
}  // namespace qm
