/*
 * Tests JPEG encoding and decoding through round trips of generated pictures. It covers the
 * encoder's output structure and argument checks, decoded size and colour placement at full and
 * chooser-selected sizes, and refusal of broken, truncated or oversized files. Colours are
 * compared per channel within kTolerance because the format is lossy. Pictures pass through files
 * in a scratch folder because the decoders take paths.
 */
#include "platform/bitmap/jpeg_file.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/platform/bitmap/picture_test_util.h"

namespace qm {
namespace {

using test::MaxDistanceFrom;
using test::QuadrantBitmap;
using test::ReadFile;
using test::SolidBitmap;
using test::TScratchFolder;
using test::WriteFile;

// JPEG is lossy: colours come back within this much per channel.
constexpr int kTolerance = 8;

// Returns the position of the first FF byte followed by the given marker code, or npos.
size_t FindMarker(const std::string& jpeg, unsigned char marker) {
  return jpeg.find(std::string{'\xFF', static_cast<char>(marker)});
}

// Builds a size chooser that ignores the declared size and always asks for the given one.
TSizeChooser Fixed(TPictureSize size) {
  return [size](TPictureSize, TPictureSize& target) {
    target = size;
    return true;
  };
}

TEST(EncodeJpeg, WritesABaselineColourPicture) {
  std::string jpeg;
  ASSERT_TRUE(EncodeJpeg(QuadrantBitmap(64, 48), 90, jpeg));
  ASSERT_GT(jpeg.size(), 4u);
  // The data starts with SOI, FF D8, and ends with EOI, FF D9.
  EXPECT_EQ(jpeg.substr(0, 2), "\xFF\xD8");
  EXPECT_EQ(jpeg.substr(jpeg.size() - 2), "\xFF\xD9");
  const size_t sof = FindMarker(jpeg, 0xC0);  // baseline frame
  ASSERT_NE(sof, std::string::npos);
  EXPECT_EQ(FindMarker(jpeg, 0xC2), std::string::npos);  // not progressive
  // Offset 9 from FF C0 is the component count: 2 marker bytes, 2 length, 1 precision, 2 height, 2
  // width.
  EXPECT_EQ(static_cast<unsigned char>(jpeg[sof + 9]), 3);  // three colour components

  // A failed encode leaves the output empty, and qualities 0 and 101 are refused.
  EXPECT_FALSE(EncodeJpeg(TBitmap(), 90, jpeg));
  EXPECT_TRUE(jpeg.empty());
  EXPECT_FALSE(EncodeJpeg(QuadrantBitmap(8, 8), 0, jpeg));
  EXPECT_FALSE(EncodeJpeg(QuadrantBitmap(8, 8), 101, jpeg));
}

TEST(DecodeJpeg, KeepsColoursAndOrientationAtFullAndReducedSize) {
  TScratchFolder folder;
  std::string jpeg;
  ASSERT_TRUE(EncodeJpeg(QuadrantBitmap(640, 480), 90, jpeg));
  ASSERT_TRUE(WriteFile(folder.File("q.jpg"), jpeg));

  // 80 x 60 is exactly an eighth of 640 x 480, while 180 x 135 and 99 x 33 are not. 99 x 33 also
  // changes the aspect ratio, so the output must still come out at exactly the chosen size.
  struct TCase {
    const char* name;
    bool reduced;
    TPictureSize size;
  } cases[] = {
      {"full", false, {640, 480}},
      {"exact eighth", true, {80, 60}},       // the decoder's own smallest scale
      {"between scales", true, {180, 135}},
      {"uneven", true, {99, 33}},
      {"same size", true, {640, 480}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    TBitmap picture;
    ASSERT_TRUE(c.reduced ? DecodeJpegFileReduced(folder.File("q.jpg"), Fixed(c.size), picture)
                          : DecodeJpegFile(folder.File("q.jpg"), picture));
    ASSERT_EQ(picture.Width(), c.size.width);
    ASSERT_EQ(picture.Height(), c.size.height);
    // Sample the middle of each quadrant.
    const int left = c.size.width / 4, right = c.size.width * 3 / 4;
    const int top = c.size.height / 4, bottom = c.size.height * 3 / 4;
    EXPECT_LE(test::ColourDistance(picture.Pixel(left, top), TRgb{255, 0, 0}), kTolerance);
    EXPECT_LE(test::ColourDistance(picture.Pixel(right, top), TRgb{0, 255, 0}), kTolerance);
    EXPECT_LE(test::ColourDistance(picture.Pixel(left, bottom), TRgb{0, 0, 255}), kTolerance);
    EXPECT_LE(test::ColourDistance(picture.Pixel(right, bottom), TRgb{255, 255, 255}), kTolerance);
  }
}

TEST(DecodeJpeg, ASolidPictureStaysThatColour) {
  TScratchFolder folder;
  const TRgb colour{200, 120, 40};
  std::string jpeg;
  ASSERT_TRUE(EncodeJpeg(SolidBitmap(1000, 500, colour), 90, jpeg));
  ASSERT_TRUE(WriteFile(folder.File("s.jpg"), jpeg));
  TBitmap picture;
  // 1000 x 500 is reduced to 180 x 90, and every pixel, edges included, must stay within
  // tolerance.
  ASSERT_TRUE(DecodeJpegFileReduced(folder.File("s.jpg"), Fixed({180, 90}), picture));
  EXPECT_LE(MaxDistanceFrom(picture, colour), kTolerance);
}

TEST(DecodeJpeg, RefusesBrokenTruncatedAndAbsurdFiles) {
  TScratchFolder folder;
  std::string jpeg;
  ASSERT_TRUE(EncodeJpeg(QuadrantBitmap(320, 240), 90, jpeg));
  const size_t sof = FindMarker(jpeg, 0xC0);
  ASSERT_NE(sof, std::string::npos);
  // Frame header: FF C0, length (2), precision (1), height (2), width (2).
  std::string huge = jpeg;
  // Height and width sit at sof + 5 and sof + 7, big-endian; 0xFFF0 is 65520.
  huge.replace(sof + 5, 4, "\xFF\xF0\xFF\xF0");  // 65520 x 65520
  std::string overCap = jpeg;
  overCap.replace(sof + 5, 4, std::string("\x40\x01\x40\x00", 4));  // 16385 x 16384: 2^28 + 16384 pixels

  struct TCase {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"not a JPEG", "GIF89a, not really"},
      {"header only", jpeg.substr(0, sof + 20)},
      {"half the data", jpeg.substr(0, jpeg.size() / 2)},
      {"end marker missing and more", jpeg.substr(0, jpeg.size() - 40)},
      {"65520 x 65520 declared", huge},
      {"just over 2^28 pixels declared", overCap},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(WriteFile(folder.File("bad.jpg"), c.bytes));
    // Starting from 3 x 3, a failed decode must leave the picture empty.
    TBitmap picture(3, 3);
    EXPECT_FALSE(DecodeJpegFile(folder.File("bad.jpg"), picture));
    EXPECT_TRUE(picture.Empty());
    EXPECT_FALSE(DecodeJpegFileReduced(folder.File("bad.jpg"), Fixed({10, 10}), picture));
  }
  TBitmap picture;
  EXPECT_FALSE(DecodeJpegFile(folder.File("missing.jpg"), picture));
  // A directory path must fail just as a missing file does.
  EXPECT_FALSE(DecodeJpegFile(folder.Path().string(), picture));  // a folder

  // Targets outside 1..declared are refused too.
  ASSERT_TRUE(WriteFile(folder.File("good.jpg"), jpeg));
  // Width 0, width 321 over 320 and height 241 over 240 fall outside 1..declared; 320 x 240 itself
  // is accepted below.
  for (TPictureSize bad : {TPictureSize{0, 10}, TPictureSize{321, 10}, TPictureSize{10, 241}}) {
    EXPECT_FALSE(DecodeJpegFileReduced(folder.File("good.jpg"), Fixed(bad), picture));
  }
  EXPECT_TRUE(DecodeJpegFileReduced(folder.File("good.jpg"), Fixed({320, 240}), picture));
}

}  // namespace
}  // namespace qm
