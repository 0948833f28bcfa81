#include "platform/bitmap/preview.h"

#include <gtest/gtest.h>

#include <string>

namespace qm {
namespace {

TEST(PreviewSize, FollowsTheFloatingPointRule) {
  struct TCase {
    int width, height, maxWidth, maxHeight;
    TPictureSize expected;
  } cases[] = {
      {300, 100, 100, 100, {99, 33}},  // one short through the percentage round trip
      {1000, 500, 180, 180, {180, 90}},
      {640, 480, 180, 180, {180, 135}},
      {1920, 1080, 180, 180, {180, 101}},
      {3000, 4000, 180, 180, {135, 180}},
      {100, 100, 100, 100, {100, 100}},
      {50, 20, 180, 180, {50, 20}},      // smaller than both bounds: never enlarged
      {200, 100, 180, 180, {180, 90}},   // only the width is over
      {100, 400, 180, 180, {45, 180}},   // only the height is over
      {4000, 3000, 180, 180, {180, 135}},
      {2000, 1, 180, 180, {180, 0}},     // the rule itself can give 0
      {300, 100, 0, 100, {0, 0}},        // bounds below 1
      {300, 100, 100, -5, {0, 0}},
      {0, 100, 100, 100, {0, 0}},        // no picture
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " in " + std::to_string(c.maxWidth) +
                 "x" + std::to_string(c.maxHeight));
    const TPictureSize got = PreviewSize(c.width, c.height, c.maxWidth, c.maxHeight);
    EXPECT_EQ(got.width, c.expected.width);
    EXPECT_EQ(got.height, c.expected.height);
  }
}

TEST(PreviewKindOf, LooksForTheExtensionTextAnywhereIgnoringCase) {
  struct TCase {
    const char* path;
    TPreviewKind kind;
    const char* extension;
  } cases[] = {
      {"/srv/photos/a.jpg", TPreviewKind::kJpeg, ".jpg"},
      {"/srv/photos/A.JpG", TPreviewKind::kJpeg, ".jpg"},
      {"/srv/photos/photo.jpeg", TPreviewKind::kNone, ""},
      {"/srv/x.jpg/notes.txt", TPreviewKind::kJpeg, ".jpg"},  // a folder's name counts too
      {"/srv/pictures/scan.BMP", TPreviewKind::kBmp, ".bmp"},
      {"/srv/a.bmp.jpg", TPreviewKind::kJpeg, ".jpg"},          // JPEG is asked first
      {"/srv/a.jpg.bmp", TPreviewKind::kJpeg, ".jpg"},
      {"/srv/picture.png", TPreviewKind::kNone, ""},
      {"", TPreviewKind::kNone, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(PreviewKindOf(c.path), c.kind);
    EXPECT_STREQ(PreviewExtension(PreviewKindOf(c.path)), c.extension);
  }
}

}  // namespace
}  // namespace qm
