/*
 * Tests the BMP reader and writer against files assembled byte by byte, so every header field and
 * pixel layout is known exactly. BuildBmp wraps hand-made rows in a file header plus either the
 * 12-byte core header or the 40-byte info header, bottom-up or top-down. DepthCases pairs such
 * rows with the colours each depth should decode to, and ExpectPixels checks a 3 x 2 result.
 * Further tests cover very wide rows, a save-and-load round trip, files the reader must refuse,
 * and reduced loading through a size chooser.
 */
#include "platform/bitmap/bmp_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/platform/bitmap/picture_test_util.h"

namespace qm {
namespace {

using test::ReadFile;
using test::TScratchFolder;
using test::WriteFile;

constexpr TRgb kBlack{0, 0, 0};
constexpr TRgb kRed{255, 0, 0};
constexpr TRgb kGreen{0, 255, 0};
constexpr TRgb kBlue{0, 0, 255};
constexpr TRgb kWhite{255, 255, 255};
constexpr TRgb kBrown{128, 64, 32};

// Little-endian writers, matching the byte order of every multi-byte BMP field.
void Put16(std::string& out, uint32_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void Put32(std::string& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

// Palette in file order (B, G, R, 0): black, red, green, blue, white, brown.
std::string Palette(int entries, int entryBytes) {
  // Entries past the sixth are black. entryBytes 3 gives the core header's B, G, R triplets; 4
  // adds the zero fourth byte used after the info header.
  const TRgb colours[] = {kBlack, kRed, kGreen, kBlue, kWhite, kBrown};
  std::string out;
  for (int i = 0; i < entries; ++i) {
    const TRgb c = i < 6 ? colours[i] : kBlack;
    out += Bytes({c.b, c.g, c.r});
    if (entryBytes == 4) out.push_back('\0');
  }
  return out;
}

// Describes the headers BuildBmp writes. masks and palette are appended verbatim, so each test
// controls their exact bytes.
struct TBmpFixture {
  int bitsPerPixel = 24;
  uint32_t compression = 0;
  std::string masks;    // written after a 40-byte header
  std::string palette;  // already in file form
  bool coreHeader = false;
  uint32_t coloursUsed = 0;  // 0: the whole palette of the depth
};

// A 3 x 2 BMP from hand-made rows (top row first, each padded to 4 bytes);
// topDown stores them in that order with a negative height, otherwise the
// bottom row comes first, as BMP files usually have it.
std::string BuildBmp(const TBmpFixture& f, const std::string& topRow, const std::string& bottomRow, bool topDown,
                     int width = 3, int height = 2) {
  std::string info;
  // The core header has 16-bit width and height and no fields for compression or colour count, so
  // only the info header path writes those.
  if (f.coreHeader) {
    Put32(info, 12);
    Put16(info, static_cast<uint32_t>(width));
    Put16(info, static_cast<uint32_t>(height));
    Put16(info, 1);
    Put16(info, static_cast<uint32_t>(f.bitsPerPixel));
  } else {
    Put32(info, 40);
    Put32(info, static_cast<uint32_t>(width));
    // A negative height marks top-down row order in the info header; the core path always writes
    // the height as given.
    Put32(info, static_cast<uint32_t>(topDown ? -height : height));
    Put16(info, 1);
    Put16(info, static_cast<uint32_t>(f.bitsPerPixel));
    Put32(info, f.compression);
    // Image size: the padded pixel byte count, e.g. 12 + 12 for two 24-bit rows of 3 pixels.
    Put32(info, static_cast<uint32_t>(topRow.size() + bottomRow.size()));
    // 2835 pixels per metre in each direction, about 72 dpi.
    Put32(info, 2835);
    Put32(info, 2835);
    Put32(info, f.coloursUsed);
    Put32(info, 0);
    info += f.masks;
  }
  info += f.palette;
  const std::string pixels = topDown ? topRow + bottomRow : bottomRow + topRow;
  std::string file = "BM";
  // Both the file size and the pixel offset count the 14-byte file header. The offset lands right
  // after header, masks and palette, which is where the pixels are placed.
  Put32(file, static_cast<uint32_t>(14 + info.size() + pixels.size()));
  Put32(file, 0);
  Put32(file, static_cast<uint32_t>(14 + info.size()));
  return file + info + pixels;
}

struct TDepthCase {
  const char* name;
  TBmpFixture fixture;
  std::string topRow;
  std::string bottomRow;
  std::vector<TRgb> expected;  // top row then bottom row
};

std::vector<TDepthCase> DepthCases() {
  // Expected order for most depths: red, green, blue on the top row, then white, brown, black
  // below.
  const std::vector<TRgb> sixColours = {kRed, kGreen, kBlue, kWhite, kBrown, kBlack};
  std::string masksRgbx;
  // These masks put red in the lowest byte, so the stored bytes 255, 0, 0, 0 decode as red,
  // whereas in plain 32-bit that first byte is blue.
  Put32(masksRgbx, 0x000000FF);
  Put32(masksRgbx, 0x0000FF00);
  Put32(masksRgbx, 0x00FF0000);
  std::string masks565;
  Put32(masks565, 0xF800);
  Put32(masks565, 0x07E0);
  Put32(masks565, 0x001F);
  // Worked values: the 24-bit row bytes 0, 0, 255 are red in B, G, R order and 32, 64, 128 is
  // brown, each 9-byte row padded to 12. For 5-5-5, the channels 16, 8 and 4 of 31, scaled to 255
  // and rounded, give 132, 66, 33. The short-palette case declares 6 colours used and writes only
  // 6 entries, so the pixels start right after them.
  return {
      // Indexes 1 0 1 / 0 1 0, most significant bit first.
      {"1 bit", {1, 0, "", Palette(2, 4)}, Bytes({0xA0, 0, 0, 0}), Bytes({0x40, 0, 0, 0}),
       {kRed, kBlack, kRed, kBlack, kRed, kBlack}},
      // Indexes 1 2 3 / 4 5 0, high nibble first.
      {"4 bit", {4, 0, "", Palette(16, 4)}, Bytes({0x12, 0x30, 0, 0}), Bytes({0x45, 0x00, 0, 0}), sixColours},
      {"8 bit", {8, 0, "", Palette(256, 4)}, Bytes({1, 2, 3, 0}), Bytes({4, 5, 0, 0}), sixColours},
      {"8 bit, short palette", {8, 0, "", Palette(6, 4), false, 6}, Bytes({1, 2, 3, 0}), Bytes({4, 5, 0, 0}), sixColours},
      {"24 bit", {24, 0, "", ""}, Bytes({0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0}),
       Bytes({255, 255, 255, 32, 64, 128, 0, 0, 0, 0, 0, 0}), sixColours},
      {"32 bit", {32, 0, "", ""}, Bytes({0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0}),
       Bytes({255, 255, 255, 0, 32, 64, 128, 0, 0, 0, 0, 0}), sixColours},
      {"32 bit masks R G B x", {32, 3, masksRgbx, ""}, Bytes({255, 0, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0}),
       Bytes({255, 255, 255, 0, 128, 64, 32, 0, 0, 0, 0, 0}), sixColours},
      // 5-5-5: red 0x7C00, green 0x03E0, blue 0x001F; 0x4104 is 16, 8, 4 of 31.
      {"16 bit 5-5-5", {16, 0, "", ""}, Bytes({0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0, 0}),
       Bytes({0xFF, 0x7F, 0x04, 0x41, 0x00, 0x00, 0, 0}),
       {kRed, kGreen, kBlue, kWhite, TRgb{132, 66, 33}, kBlack}},
      {"16 bit masks 5-6-5", {16, 3, masks565, ""}, Bytes({0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0, 0}),
       Bytes({0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0, 0}), {kRed, kGreen, kBlue, kWhite, kBlack, kBlack}},
  };
}

// Entry i is pixel (i % 3, i / 3), so the list reads the top row left to right, then the bottom
// row.
void ExpectPixels(const TBitmap& picture, const std::vector<TRgb>& expected) {
  ASSERT_EQ(picture.Width(), 3);
  ASSERT_EQ(picture.Height(), 2);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE("pixel " + std::to_string(i));
    EXPECT_EQ(picture.Pixel(i % 3, i / 3), expected[i]);
  }
}

TEST(LoadBmp, ReadsEveryDepthInBothRowOrders) {
  for (const TDepthCase& c : DepthCases()) {
    // Every depth is read both bottom-up and top-down, so the reader must map the stored row order
    // onto picture rows in each case.
    for (bool topDown : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (topDown ? ", top-down" : ", bottom-up"));
      TBitmap picture;
      ASSERT_TRUE(LoadBmpBytes(BuildBmp(c.fixture, c.topRow, c.bottomRow, topDown), picture));
      ExpectPixels(picture, c.expected);
    }
  }
}

TEST(LoadBmp, ReadsTheOldCoreHeaderWithThreeBytePalette) {
  // Core header with a 256-entry three-byte palette. It is read bottom-up only, since BuildBmp
  // writes no negative height for this header.
  TBmpFixture fixture{8, 0, "", Palette(256, 3), true};
  TBitmap picture;
  ASSERT_TRUE(LoadBmpBytes(BuildBmp(fixture, Bytes({1, 2, 3, 0}), Bytes({4, 5, 0, 0}), false), picture));
  ExpectPixels(picture, {kRed, kGreen, kBlue, kWhite, kBrown, kBlack});
}

// Rows wider than the reader's conversion pieces must stay aligned across pieces.
TEST(LoadBmp, ReadsRowsWiderThanOneReadPiece) {
  const int width = 40000;
  for (int bpp : {1, 24}) {
    SCOPED_TRACE(bpp);
    // Rows pad to whole 4-byte words: at 1 bit, (40000 + 31) / 32 * 4 = 5000 bytes; at 24 bits,
    // 120000.
    const size_t rowBytes = (static_cast<size_t>(width) * bpp + 31) / 32 * 4;
    std::string row(rowBytes, '\0');
    // Pixel x is red (index 1 / B G R = 0 0 255) for x in [16380, 16390) and at the very end.
    auto setRed = [&](int x) {
      // 1-bit pixels are packed most significant bit first; at 24 bits, byte 2 of each triplet is
      // red.
      if (bpp == 1) row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
      else row[x * 3 + 2] = static_cast<char>(255);
    };
    // The red run straddles x = 16384. Both of its ends and the last pixel are checked, so a shift
    // between pieces would show at one of them.
    for (int x = 16380; x < 16390; ++x) setRed(x);
    setRed(width - 1);
    TBmpFixture fixture{bpp, 0, "", bpp == 1 ? Palette(2, 4) : ""};
    TBitmap picture;
    // Both stored rows are identical, so row order can't affect this result.
    ASSERT_TRUE(LoadBmpBytes(BuildBmp(fixture, row, row, false, width, 2), picture));
    ASSERT_EQ(picture.Width(), width);
    for (int y = 0; y < 2; ++y) {
      EXPECT_EQ(picture.Pixel(16379, y), kBlack);
      EXPECT_EQ(picture.Pixel(16380, y), kRed);
      EXPECT_EQ(picture.Pixel(16384, y), kRed);
      EXPECT_EQ(picture.Pixel(16389, y), kRed);
      EXPECT_EQ(picture.Pixel(16390, y), kBlack);
      EXPECT_EQ(picture.Pixel(width - 2, y), kBlack);
      EXPECT_EQ(picture.Pixel(width - 1, y), kRed);
    }
  }
}

TEST(SaveBmp, RoundTripsThroughBytesAndFiles) {
  // Width 5 needs one byte of row padding; every pixel differs.
  TBitmap picture(5, 3);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) picture.SetPixel(x, y, TRgb{uint8_t(x * 50), uint8_t(y * 100), uint8_t(7 + x + y)});
  }
  std::string bytes;
  ASSERT_TRUE(SaveBmpBytes(picture, bytes));
  // 5 pixels * 3 bytes = 15, padded to 16 per row; 3 rows give 48 bytes after the 14 + 40 header
  // bytes.
  EXPECT_EQ(bytes.size(), 14u + 40u + 3u * 16u);
  EXPECT_EQ(bytes.substr(0, 2), "BM");
  EXPECT_EQ(bytes[28], 24);  // bits per pixel
  EXPECT_EQ(static_cast<uint8_t>(bytes[22]), 3);  // positive height: bottom-up rows
  // The first stored row is the bottom one, in B, G, R order.
  EXPECT_EQ(static_cast<uint8_t>(bytes[54]), 7 + 0 + 2);
  // Bytes 54 and 55 are the blue and green of pixel (0, 2): 7 + 0 + 2 = 9 and 2 * 100 = 200.
  EXPECT_EQ(static_cast<uint8_t>(bytes[55]), 200);
  TBitmap back;
  ASSERT_TRUE(LoadBmpBytes(bytes, back));
  EXPECT_EQ(back.Width(), 5);
  EXPECT_EQ(back.Height(), 3);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) EXPECT_EQ(back.Pixel(x, y), picture.Pixel(x, y)) << x << "," << y;
  }

  TScratchFolder folder;
  ASSERT_TRUE(SaveBmpFile(picture, folder.File("p.bmp")));
  // The saved file holds the same bytes that SaveBmpBytes produced.
  EXPECT_EQ(ReadFile(folder.File("p.bmp")), bytes);
  TBitmap fromFile;
  ASSERT_TRUE(LoadBmpFile(folder.File("p.bmp"), fromFile));
  EXPECT_EQ(fromFile.Pixel(4, 2), picture.Pixel(4, 2));

  // An empty picture can't be saved, and a save into a missing folder fails.
  EXPECT_FALSE(SaveBmpBytes(TBitmap(), bytes));
  EXPECT_FALSE(SaveBmpFile(picture, folder.File("no-such-folder/p.bmp")));
}

TEST(LoadBmp, RefusesBrokenAndAbsurdFiles) {
  const TBmpFixture plain{24, 0, "", ""};
  const std::string row(12, '\x40');
  const std::string good = BuildBmp(plain, row, row, false);
  // Patches one little-endian field of the good file at a byte offset. Offset 10 is the pixel
  // offset, 14 the info header size, 18 the width, 22 the height, 28 bits per pixel and 30 the
  // compression.
  auto withField = [&](size_t offset, uint32_t value) {
    std::string bytes = good;
    std::string field;
    Put32(field, value);
    bytes.replace(offset, 4, field);
    return bytes;
  };
  auto with16 = [&](size_t offset, uint32_t value) {
    std::string bytes = good;
    std::string field;
    Put16(field, value);
    bytes.replace(offset, 2, field);
    return bytes;
  };
  // The good file is 54 header bytes plus two 12-byte rows, 78 bytes in all, so a pixel offset of
  // 1000 lies past its end and 20 lies inside the headers. 65536 x 65536 is 2^32 pixels, which
  // overflows 32 bits, and 0x80000000 is the lowest 32-bit height, whose negation does not fit.
  // Compression 1 is run-length encoding, and 3 asks for masks with 24 bits.
  struct TCase {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"not a BMP", "GIF89a" + good.substr(6)},
      {"headers only", good.substr(0, 54)},
      {"last byte missing", good.substr(0, good.size() - 1)},
      {"info header too short", withField(14, 20)},
      {"2^28 + 1 pixels, no rows", withField(18, (1u << 28) + 1).substr(0, 54)},
      {"65536 x 65536, no rows", withField(22, 65536).replace(18, 4, std::string("\x00\x00\x01\x00", 4))},
      {"zero width", withField(18, 0)},
      {"lowest negative height", withField(22, 0x80000000u)},
      {"2 bits per pixel", with16(28, 2)},
      {"run-length compressed", withField(30, 1)},
      {"masks for 24 bits", withField(30, 3)},
      {"pixels start inside the header", withField(10, 20)},
      {"pixels start past the end", withField(10, 1000)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting from a 2 x 2 picture shows that a failed load empties the output rather than
    // leaving it untouched.
    TBitmap picture(2, 2);
    EXPECT_FALSE(LoadBmpBytes(c.bytes, picture));
    EXPECT_TRUE(picture.Empty());
  }
  TBitmap picture;
  EXPECT_TRUE(LoadBmpBytes(good, picture));  // the unmodified file is fine
  EXPECT_FALSE(LoadBmpFile("no/such/file.bmp", picture));
}

TEST(LoadBmpReduced, AveragesIntoTheChosenSizeForBothRowOrders) {
  // 40 x 30: left half red, right half blue, bottom third white.
  TBitmap source(40, 30);
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 40; ++x) source.SetPixel(x, y, y >= 20 ? kWhite : (x < 20 ? kRed : kBlue));
  }
  std::string bottomUp;
  // SaveBmpBytes writes bottom-up, as the round-trip test's positive height check shows.
  ASSERT_TRUE(SaveBmpBytes(source, bottomUp));
  // The same picture stored top-down: negative height, rows reversed.
  std::string topDown = bottomUp.substr(0, 54);
  std::string height;
  Put32(height, static_cast<uint32_t>(-30));
  topDown.replace(22, 4, height);
  // Each row is 40 * 3 = 120 bytes with no padding; top-down row y is the bottom-up row stored at
  // index 29 - y.
  for (int y = 0; y < 30; ++y) topDown += bottomUp.substr(54 + static_cast<size_t>(29 - y) * 120, 120);

  TScratchFolder folder;
  for (const auto& [name, bytes] : {std::pair{"bottom-up", bottomUp}, std::pair{"top-down", topDown}}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(WriteFile(folder.File("p.bmp"), bytes));
    TPictureSize seen;
    // Records the declared size the loader passes in and asks for 4 x 3, so each output pixel
    // covers a 10 x 10 block of the source.
    const TSizeChooser choose = [&](TPictureSize declared, TPictureSize& target) {
      seen = declared;
      target = {4, 3};
      return true;
    };
    TBitmap picture;
    ASSERT_TRUE(LoadBmpFileReduced(folder.File("p.bmp"), choose, picture));
    EXPECT_EQ(seen, (TPictureSize{40, 30}));
    ASSERT_EQ(picture.Width(), 4);
    ASSERT_EQ(picture.Height(), 3);
    // Block edges fall on the colour edges at x = 20 and y = 20, so every average is a pure
    // colour. In rows 0 and 1, columns 0-1 are red and 2-3 blue; row 2 averages source rows 20-29
    // and is white.
    for (int x = 0; x < 4; ++x) {
      EXPECT_EQ(picture.Pixel(x, 0), x < 2 ? kRed : kBlue);
      EXPECT_EQ(picture.Pixel(x, 1), x < 2 ? kRed : kBlue);
      EXPECT_EQ(picture.Pixel(x, 2), kWhite);
    }
  }

  // A chooser that refuses, or asks for a size outside 1..declared, fails the read.
  ASSERT_TRUE(WriteFile(folder.File("p.bmp"), bottomUp));
  // Width 0, width 41 over 40, and height 31 over 30.
  for (TPictureSize bad : {TPictureSize{0, 3}, TPictureSize{41, 3}, TPictureSize{4, 31}}) {
    TBitmap picture;
    EXPECT_FALSE(LoadBmpFileReduced(folder.File("p.bmp"), [&](TPictureSize, TPictureSize& t) { t = bad; return true; },
                                    picture));
  }
  TBitmap picture;
  EXPECT_FALSE(LoadBmpFileReduced(folder.File("p.bmp"), [](TPictureSize, TPictureSize&) { return false; }, picture));
}

}  // namespace
}  // namespace qm
