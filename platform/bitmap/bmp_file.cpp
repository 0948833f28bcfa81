/*
 * Reads and writes BMP files. ReadBmp drives reading: ReadHeaders parses the file and info
 * headers, masks and palette into a TBmpLayout and leaves the TByteSource at the first pixel row;
 * an optional size chooser picks a target size; ReadRows then streams each row in pieces of at
 * most kPiecePixels, turning non-24-bit pixels into RGB through ConvertPiece, and hands them to a
 * TRowReducer that builds the result. The caller's bitmap is emptied first and replaced only after
 * every row is read. Writing builds a whole 24-bit bottom-up file in memory, then writes it out.
 */
#include "platform/bitmap/bmp_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <limits>
#include <vector>

#include "platform/bitmap/byte_source.h"
#include "platform/bitmap/row_reducer.h"

namespace qm {

namespace {

constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiBitfields = 3;
constexpr uint32_t kBiAlphaBitfields = 6;
// The file header is read together with the 4-byte size field that opens the info header, so one
// Get yields both.
constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kInfoHeaderSize = 40;
// Header bytes past 124 are not kept; ReadHeaders skips them.
constexpr uint32_t kLongestInfoHeader = 124;
// Pixels converted per piece of a row, a multiple of 8 so that every piece of a
// 1- or 4-bit row starts on a byte boundary.
constexpr int kPiecePixels = 16384;

uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Le32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
void PutLe16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}
void PutLe32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// One colour channel of a 16- or 32-bit pixel given by its mask.
struct TChannel {
  uint32_t mask = 0;
  int shift = 0;
  uint32_t max = 0;  // largest value after the shift

  // shift is the count of trailing zero bits and max the mask shifted down: 0x03E0 gives shift 5,
  // max 31. A zero mask leaves max 0, so Value gives 0.
  static TChannel FromMask(uint32_t mask) {
    TChannel c;
    c.mask = mask;
    if (mask == 0) return c;
    c.shift = std::countr_zero(mask);
    c.max = mask >> c.shift;
    return c;
  }
  uint8_t Value(uint32_t pixel) const {
    if (max == 0) return 0;
    // Scales to 0..255 with rounding, in 64 bits because a 32-bit field times 255 overflows 32
    // bits: for max 31, 31 gives (7905 + 15) / 31 = 255 and 16 gives (4080 + 15) / 31 = 132.
    return static_cast<uint8_t>((uint64_t{(pixel & mask) >> shift} * 255 + max / 2) / max);
  }
};

struct TBmpLayout {
  int width = 0;
  int height = 0;  // always positive
  bool topDown = false;
  int bitsPerPixel = 0;
  std::array<TRgb, 256> palette{};
  int paletteSize = 0;
  TChannel red, green, blue;
  bool plainMasks = false;  // 32-bit with the usual 8-bit masks: bytes B, G, R, x
  // Bytes of one stored row, padded to a multiple of 4.
  int64_t rowBytes = 0;
};

// Reads the headers and palette and positions the source at the first row.
// Refuses what cannot be read and sizes the file cannot hold.
bool ReadHeaders(TByteSource& source, TBmpLayout& layout) {
  const uint8_t* file = source.Get(kFileHeaderSize + 4);
  if (file == nullptr || file[0] != 'B' || file[1] != 'M') return false;
  // Offset 10 holds where the pixels start; offset 14 is the info header's own size.
  const uint32_t pixelOffset = Le32(file + 10);
  const uint32_t infoSize = Le32(file + 14);
  // Only the 12-byte header or one of 40 bytes or more is accepted; sizes 13 to 39 are refused.
  if (infoSize != kCoreHeaderSize && infoSize < kInfoHeaderSize) return false;
  // The size field is already read, hence the -4: a 40-byte header keeps 36 bytes and skips none,
  // and a 200-byte header keeps 120 and skips 76.
  const uint32_t infoKept = std::min(infoSize, kLongestInfoHeader) - 4;
  // A copy, so that offsets below count from the start of the info header.
  std::array<uint8_t, kLongestInfoHeader> info{};
  const uint8_t* kept = source.Get(infoKept);
  if (kept == nullptr) return false;
  // Copying to offset 4 makes the offsets below match the field offsets from the header's start.
  std::copy(kept, kept + infoKept, info.begin() + 4);
  if (!source.Skip(int64_t{infoSize} - 4 - infoKept)) return false;

  int64_t width = 0;
  int64_t height = 0;
  uint32_t compression = kBiRgb;
  uint32_t coloursUsed = 0;
  int paletteEntryBytes = 4;
  std::array<uint32_t, 3> masks{};
  bool masksInHeader = false;
  if (infoSize == kCoreHeaderSize) {
    // The 12-byte header has unsigned 16-bit sides, with bits per pixel at offset 10, and 3-byte
    // palette entries.
    width = Le16(info.data() + 4);
    height = Le16(info.data() + 6);
    layout.bitsPerPixel = Le16(info.data() + 10);
    paletteEntryBytes = 3;
  } else {
    // Sides are signed 32-bit here; a negative height marks top-down rows.
    width = static_cast<int32_t>(Le32(info.data() + 4));
    height = static_cast<int32_t>(Le32(info.data() + 8));
    layout.bitsPerPixel = Le16(info.data() + 14);
    compression = Le32(info.data() + 16);
    coloursUsed = Le32(info.data() + 32);
    // The three mask fields span offsets 40 to 51, so only headers of 52 bytes or more carry them.
    if (infoSize >= kInfoHeaderSize + 12) {
      masks = {Le32(info.data() + 40), Le32(info.data() + 44), Le32(info.data() + 48)};
      masksInHeader = true;
    }
  }

  const int bpp = layout.bitsPerPixel;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
  const bool masked = compression == kBiBitfields || compression == kBiAlphaBitfields;
  // Only uncompressed pixels, or masked ones at 16 or 32 bits, are read.
  if (compression != kBiRgb && !(masked && (bpp == 16 || bpp == 32))) return false;
  if (masked && !masksInHeader) {
    // The masks follow a 40-byte header (a fourth, alpha, for BI_ALPHABITFIELDS).
    const uint8_t* extra = source.Get(compression == kBiAlphaBitfields ? 16 : 12);
    if (extra == nullptr) return false;
    masks = {Le32(extra), Le32(extra + 4), Le32(extra + 8)};
  }
  // Without masks, 16-bit pixels are 5-5-5 and 32-bit pixels keep colour in the low three bytes;
  // 24-bit rows never use the masks.
  if (!masked) {
    masks = bpp == 16 ? std::array<uint32_t, 3>{0x7C00, 0x03E0, 0x001F}
                      : std::array<uint32_t, 3>{0xFF0000, 0x00FF00, 0x0000FF};
  }
  layout.red = TChannel::FromMask(masks[0]);
  layout.green = TChannel::FromMask(masks[1]);
  layout.blue = TChannel::FromMask(masks[2]);
  // Lets ConvertPiece copy bytes instead of applying masks.
  layout.plainMasks = bpp == 32 && masks[0] == 0xFF0000 && masks[1] == 0x00FF00 && masks[2] == 0x0000FF;

  // Sizes come from the file: refuse the absurd before allocating anything.
  layout.topDown = height < 0;
  // height came from a signed 32-bit value, so negating even its lowest value fits in int64.
  height = height < 0 ? -height : height;
  // In int64 the product of two 32-bit sides cannot overflow.
  if (width < 1 || height < 1 || width * height > kMaxBitmapPixels) return false;
  layout.width = static_cast<int>(width);
  layout.height = static_cast<int>(height);
  // Bits per row rounded up to whole 32-bit words: width 3 at 24 bits is (72 + 31) / 32 * 4 = 12
  // bytes, and width 10 at 1 bit is 4 bytes.
  layout.rowBytes = (width * bpp + 31) / 32 * 4;
  if (layout.topDown && infoSize == kCoreHeaderSize) return false;

  if (bpp <= 8) {
    // A colour count of 0 means the full 2^bpp entries, and a larger count is capped: 300 at 8
    // bits reads 256, and the skip to pixelOffset passes over the rest.
    const int64_t declared = coloursUsed == 0 ? (int64_t{1} << bpp) : int64_t{coloursUsed};
    layout.paletteSize = static_cast<int>(std::min<int64_t>(declared, int64_t{1} << bpp));
    const uint8_t* palette = source.Get(static_cast<size_t>(layout.paletteSize) * paletteEntryBytes);
    if (palette == nullptr) return false;
    for (int i = 0; i < layout.paletteSize; ++i) {
      const uint8_t* entry = palette + i * paletteEntryBytes;
      // Entries are stored blue, green, red, followed by one more byte in 4-byte entries.
      layout.palette[i] = TRgb{entry[2], entry[1], entry[0]};
    }
  }
  // Colour indexes past the palette show black (the palette array is zeroed).
  if (pixelOffset < source.Position()) return false;
  if (!source.Skip(pixelOffset - source.Position())) return false;
  // A file shorter than its header promises is refused before any row is read.
  return layout.rowBytes * layout.height <= source.Size() - source.Position();
}

// Converts count pixels of a row to R, G, B; in points at the piece's first
// byte, which holds its first pixel (pieces start on byte boundaries).
void ConvertPiece(const TBmpLayout& layout, const uint8_t* in, int count, uint8_t* out) {
  switch (layout.bitsPerPixel) {
    case 1:
    case 4:
    case 8: {
      const int bpp = layout.bitsPerPixel;
      // Pixels are packed from the high bits down: at 4 bits, pixel 0 of a byte has shift 4 and
      // pixel 1 shift 0.
      const int perByte = 8 / bpp;
      const int mask = (1 << bpp) - 1;
      for (int i = 0; i < count; ++i, out += 3) {
        const int shift = 8 - bpp * (i % perByte + 1);
        const TRgb c = layout.palette[(in[i / perByte] >> shift) & mask];
        out[0] = c.r;
        out[1] = c.g;
        out[2] = c.b;
      }
      break;
    }
    case 16:
      for (int i = 0; i < count; ++i, in += 2, out += 3) {
        const uint32_t px = Le16(in);
        out[0] = layout.red.Value(px);
        out[1] = layout.green.Value(px);
        out[2] = layout.blue.Value(px);
      }
      break;
    case 32:
      for (int i = 0; i < count; ++i, in += 4, out += 3) {
        // The usual masks store B, G, R, x, so the first three bytes are just reversed.
        if (layout.plainMasks) {
          out[0] = in[2];
          out[1] = in[1];
          out[2] = in[0];
        } else {
          const uint32_t px = Le32(in);
          out[0] = layout.red.Value(px);
          out[1] = layout.green.Value(px);
          out[2] = layout.blue.Value(px);
        }
      }
      break;
    // 24-bit pieces do not come here; ReadRows passes them straight to the reducer.
    default:
      break;
  }
}

// Feeds every row of the picture, in file order, into the reducer.
bool ReadRows(TByteSource& source, const TBmpLayout& layout, TRowReducer& reducer) {
  // Holds one converted piece, at most kPiecePixels RGB pixels.
  std::vector<uint8_t> rgb(static_cast<size_t>(kPiecePixels) * 3);
  const int bpp = layout.bitsPerPixel;
  for (int fileRow = 0; fileRow < layout.height; ++fileRow) {
    // Bottom-up files store the last picture row first: with height 100, file row 0 is picture row
    // 99.
    reducer.BeginRow(layout.topDown ? fileRow : layout.height - 1 - fileRow);
    int64_t rowBytesRead = 0;
    for (int x = 0; x < layout.width; x += kPiecePixels) {
      const int count = std::min(kPiecePixels, layout.width - x);
      // Bits rounded up to whole bytes; pieces are multiples of 8 pixels, so only the last can end
      // mid-byte: 5 pixels at 4 bits take 3 bytes.
      const size_t bytes = (static_cast<size_t>(count) * bpp + 7) / 8;
      const uint8_t* in = source.Get(bytes);
      if (in == nullptr) return false;
      rowBytesRead += static_cast<int64_t>(bytes);
      // 24-bit bytes already hold one pixel per 3 bytes, so they go in as B, G, R without
      // conversion.
      if (bpp == 24) {
        reducer.AddPixels(in, count, TRowReducer::TOrder::kBgr);
      } else {
        ConvertPiece(layout, in, count, rgb.data());
        reducer.AddPixels(rgb.data(), count, TRowReducer::TOrder::kRgb);
      }
    }
    // Skips the row padding: width 3 at 24 bits reads 9 bytes of a 12-byte row, leaving 3 to skip.
    if (!source.Skip(layout.rowBytes - rowBytesRead)) return false;
    reducer.EndRow();
  }
  // Called only after the last row has been read.
  reducer.Finish();
  return true;
}

bool ReadBmp(TByteSource& source, const TSizeChooser* chooseSize, TBitmap& bitmap) {
  // Emptied first so that every failure leaves an empty picture.
  bitmap = TBitmap();
  TBmpLayout layout;
  if (!source.Ok() || !ReadHeaders(source, layout)) return false;
  TPictureSize target{layout.width, layout.height};
  // The chooser sees the file's size in target and may change it; a false answer abandons the read
  // before any row is read.
  if (chooseSize != nullptr && !(*chooseSize)(target, target)) return false;
  TBitmap result;
  TRowReducer reducer;
  // The reducer receives the file's size and the target size and builds into result.
  if (!reducer.Start(layout.width, layout.height, target.width, target.height, result)) return false;
  if (!ReadRows(source, layout, reducer)) return false;
  // The result reaches the caller only once every row has been read.
  bitmap = std::move(result);
  return true;
}

}  // namespace

bool LoadBmpFile(const std::string& path, TBitmap& bitmap) {
  TByteSource source = TByteSource::FromFile(path);
  return ReadBmp(source, nullptr, bitmap);
}

bool LoadBmpBytes(const std::string& bytes, TBitmap& bitmap) {
  TByteSource source = TByteSource::FromBytes(bytes);
  return ReadBmp(source, nullptr, bitmap);
}

bool LoadBmpFileReduced(const std::string& path, const TSizeChooser& chooseSize, TBitmap& bitmap) {
  TByteSource source = TByteSource::FromFile(path);
  return ReadBmp(source, &chooseSize, bitmap);
}

bool SaveBmpBytes(const TBitmap& bitmap, std::string& bytes) {
  bytes.clear();
  if (bitmap.Empty()) return false;
  // Each row is padded to a multiple of 4 bytes: width 5 takes 15 bytes, stored as 16.
  const uint64_t rowBytes = (uint64_t{static_cast<uint32_t>(bitmap.Width())} * 3 + 3) / 4 * 4;
  const uint64_t pixelBytes = rowBytes * static_cast<uint32_t>(bitmap.Height());
  const uint64_t headers = kFileHeaderSize + kInfoHeaderSize;
  // The file size field is 32 bits, so a file that would pass 4 GiB is refused.
  if (headers + pixelBytes > std::numeric_limits<uint32_t>::max()) return false;
  bytes.reserve(headers + pixelBytes);
  bytes += "BM";
  PutLe32(bytes, static_cast<uint32_t>(headers + pixelBytes));
  PutLe32(bytes, 0);
  // Pixels start right after the two headers, at byte 54.
  PutLe32(bytes, static_cast<uint32_t>(headers));
  PutLe32(bytes, kInfoHeaderSize);
  PutLe32(bytes, static_cast<uint32_t>(bitmap.Width()));
  PutLe32(bytes, static_cast<uint32_t>(bitmap.Height()));  // positive: bottom-up rows
  PutLe16(bytes, 1);
  PutLe16(bytes, 24);
  PutLe32(bytes, kBiRgb);
  // Pixel data size, then horizontal and vertical resolution in pixels per metre.
  PutLe32(bytes, static_cast<uint32_t>(pixelBytes));
  PutLe32(bytes, 2835);  // 72 dpi
  PutLe32(bytes, 2835);
  PutLe32(bytes, 0);
  PutLe32(bytes, 0);
  const size_t padding = rowBytes - static_cast<size_t>(bitmap.Width()) * 3;
  // Rows are written last first, each pixel as B, G, R, followed by zero padding.
  for (int y = bitmap.Height() - 1; y >= 0; --y) {
    const uint8_t* in = bitmap.Row(y);
    for (int x = 0; x < bitmap.Width(); ++x, in += 3) {
      bytes.push_back(static_cast<char>(in[2]));
      bytes.push_back(static_cast<char>(in[1]));
      bytes.push_back(static_cast<char>(in[0]));
    }
    bytes.append(padding, '\0');
  }
  return true;
}

bool SaveBmpFile(const TBitmap& bitmap, const std::string& path) {
  std::string bytes;
  if (!SaveBmpBytes(bitmap, bytes)) return false;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  // A failed close also counts as failure.
  const bool closed = ::close(fd) == 0;
  // A partial write returns false and can leave a shortened file.
  return done == bytes.size() && closed;
}

}  // namespace qm
