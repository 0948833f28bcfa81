#pragma once

#include <string>

#include "platform/bitmap/picture_size.h"

namespace qm {

// The size a width x height picture is shown at within the preview bounds
// maxWidth x maxHeight: the smaller of the two factors (bound / side, or 1 where
// the side fits) as a percentage in binary floating point, divided by 100 and
// applied to each side, truncated. Never enlarges. Because of the binary
// arithmetic a side can come out one short: 300 x 100 in 100 x 100 is 99 x 33.
// A side can come out 0 for a very long, thin picture; callers decide.
TPictureSize PreviewSize(int width, int height, int maxWidth, int maxHeight);

enum class TPreviewKind { kNone, kJpeg, kBmp };

// Which preview a disk path gets: kJpeg when ".jpg" occurs anywhere in it
// (ignoring case), otherwise kBmp when ".bmp" does, otherwise kNone. So
// "photo.jpeg" gets none, and a file in a folder named "x.jpg" is read as JPEG.
TPreviewKind PreviewKindOf(const std::string& path);

// The file extension naming the preview's format, for the MIME lookup:
// ".jpg" for kJpeg, ".bmp" for kBmp, "" for kNone.
const char* PreviewExtension(TPreviewKind kind);

// Makes the preview of the picture at path within the bounds: a baseline JPEG
// (quality 90, 24-bit colour) for kJpeg, a 24-bit BMP for kBmp, reduced to
// PreviewSize (at least 1 x 1). The picture is read row by row into the reduced
// size, so memory stays small for any picture. False, bytes empty, for bounds
// below 1, kNone, a missing, unreadable, truncated or undecodable file, or a
// picture over kMaxBitmapPixels. Safe to call from many threads at once.
bool MakePreview(const std::string& path, int maxWidth, int maxHeight, std::string& bytes);

}  // namespace qm
