#include "platform/bitmap/preview.h"

#include <algorithm>
#include <cmath>

#include "platform/bitmap/bitmap.h"
#include "platform/bitmap/bmp_file.h"
#include "platform/bitmap/jpeg_file.h"

namespace qm {

namespace {

constexpr int kPreviewJpegQuality = 90;

bool ContainsIgnoringCase(const std::string& text, const std::string& lowerNeedle) {
  const auto it = std::search(text.begin(), text.end(), lowerNeedle.begin(), lowerNeedle.end(), [](char a, char b) {
    const char lower = (a >= 'A' && a <= 'Z') ? static_cast<char>(a - 'A' + 'a') : a;
    return lower == b;
  });
  return it != text.end();
}

}  // namespace

TPictureSize PreviewSize(int width, int height, int maxWidth, int maxHeight) {
  if (width < 1 || height < 1 || maxWidth < 1 || maxHeight < 1) return {};
  // The steps and their order are the rule: each factor as a double, the
  // smaller one as a percentage, divided by 100 again, then truncated. The
  // round trip through the percentage is what makes 300 x 100 in 100 x 100
  // come out as 99 x 33.
  const double fw = maxWidth < width ? static_cast<double>(maxWidth) / width : 1.0;
  const double fh = maxHeight < height ? static_cast<double>(maxHeight) / height : 1.0;
  const double f = fw >= fh ? fh : fw;
  const volatile double percent = f * 100;  // held as a 64-bit double, as the rule says
  const double scale = percent / 100;
  return {static_cast<int>(std::trunc(width * scale)), static_cast<int>(std::trunc(height * scale))};
}

TPreviewKind PreviewKindOf(const std::string& path) {
  if (ContainsIgnoringCase(path, ".jpg")) return TPreviewKind::kJpeg;
  if (ContainsIgnoringCase(path, ".bmp")) return TPreviewKind::kBmp;
  return TPreviewKind::kNone;
}

const char* PreviewExtension(TPreviewKind kind) {
  switch (kind) {
    case TPreviewKind::kJpeg:
      return ".jpg";
    case TPreviewKind::kBmp:
      return ".bmp";
    case TPreviewKind::kNone:
      break;
  }
  return "";
}

bool MakePreview(const std::string& path, int maxWidth, int maxHeight, std::string& bytes) {
  bytes.clear();
  if (maxWidth < 1 || maxHeight < 1) return false;
  const TPreviewKind kind = PreviewKindOf(path);
  if (kind == TPreviewKind::kNone) return false;
  // A very long, thin picture can come out 0 pixels on one side by the rule;
  // no picture file can hold that, so such a side is kept at 1.
  const TSizeChooser chooseSize = [maxWidth, maxHeight](TPictureSize declared, TPictureSize& target) {
    const TPictureSize size = PreviewSize(declared.width, declared.height, maxWidth, maxHeight);
    target = {std::max(size.width, 1), std::max(size.height, 1)};
    return true;
  };
  try {
    TBitmap picture;
    bool ok = false;
    if (kind == TPreviewKind::kJpeg) {
      ok = DecodeJpegFileReduced(path, chooseSize, picture) && EncodeJpeg(picture, kPreviewJpegQuality, bytes);
    } else {
      ok = LoadBmpFileReduced(path, chooseSize, picture) && SaveBmpBytes(picture, bytes);
    }
    if (!ok) bytes.clear();
    return ok;
  } catch (...) {
    bytes.clear();
    return false;
  }
}

}  // namespace qm
