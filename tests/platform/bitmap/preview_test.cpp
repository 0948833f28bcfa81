/*
 * Checks MakePreview end to end. Each test writes a source picture into the fixture's scratch
 * folder with the JPEG encoder or the BMP writer, runs MakePreview on that path, and decodes the
 * returned bytes with the matching reader to check the size and the colour. The cases where a
 * preview is refused must return false and also leave the output string empty.
 */
#include "platform/bitmap/preview.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/bitmap/bmp_file.h"
#include "platform/bitmap/jpeg_file.h"
#include "tests/platform/bitmap/picture_test_util.h"

namespace qm {
namespace {

using test::MaxDistanceFrom;
using test::SolidBitmap;
using test::TScratchFolder;
using test::WriteFile;

// Each channel has a different value, so a preview that swapped or lost a channel would fail the
// distance check.
constexpr TRgb kColour{30, 160, 220};

class MakePreviewTest : public ::testing::Test {
 protected:
  // Encodes at quality 95 and returns the path. The checks are EXPECT rather than ASSERT, so the
  // path still comes back after a failed write, and the later MakePreview check reports the
  // failure.
  std::string SaveJpeg(const std::string& name, const TBitmap& picture) {
    std::string bytes;
    EXPECT_TRUE(EncodeJpeg(picture, 95, bytes));
    EXPECT_TRUE(WriteFile(fFolder.File(name), bytes));
    return fFolder.File(name);
  }
  // Returns the path even when saving failed, for the same reason as SaveJpeg.
  std::string SaveBmp(const std::string& name, const TBitmap& picture) {
    EXPECT_TRUE(SaveBmpFile(picture, fFolder.File(name)));
    return fFolder.File(name);
  }
  // Decodes a preview through the matching reader.
  TBitmap Decode(const std::string& bytes, bool jpeg) {
    TBitmap picture;
    // The JPEG reader shown here reads only from files, so the preview bytes go through
    // preview.out first. BMP has a reader that takes the bytes directly.
    if (jpeg) {
      EXPECT_TRUE(WriteFile(fFolder.File("preview.out"), bytes));
      EXPECT_TRUE(DecodeJpegFile(fFolder.File("preview.out"), picture));
    } else {
      EXPECT_TRUE(LoadBmpBytes(bytes, picture));
    }
    return picture;
  }

  // Constructed with the fixture, so each test gets its own folder.
  TScratchFolder fFolder;
};

// The expected sizes match the PreviewSize rule, except for 2000 x 1. There the rule gives 180 x
// 0, but the preview must decode as 180 x 1, so MakePreview never produces a side of zero.
TEST_F(MakePreviewTest, GivesTheRuleSizeAndKeepsTheColour) {
  struct TCase {
    const char* name;
    bool jpeg;
    int width, height, maxWidth, maxHeight;
    TPictureSize expected;
  } cases[] = {
      {"jpeg one short", true, 300, 100, 100, 100, {99, 33}},
      {"jpeg portrait", true, 600, 800, 180, 180, {135, 180}},
      {"jpeg smaller than the bounds", true, 40, 30, 180, 180, {40, 30}},
      {"bmp wide", false, 1920, 1080, 180, 180, {180, 101}},
      {"bmp one short", false, 300, 100, 100, 100, {99, 33}},
      {"bmp smaller than the bounds", false, 50, 20, 180, 180, {50, 20}},
      {"bmp thin side kept at one pixel", false, 2000, 1, 180, 180, {180, 1}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    const TBitmap source = SolidBitmap(c.width, c.height, kColour);
    // Every case writes to the same p.jpg or p.bmp, replacing the file from the case before.
    const std::string path = c.jpeg ? SaveJpeg("p.jpg", source) : SaveBmp("p.bmp", source);
    std::string bytes;
    ASSERT_TRUE(MakePreview(path, c.maxWidth, c.maxHeight, bytes));
    // A JPEG starts with the FF D8 start-of-image marker, and a BMP starts with "BM".
    EXPECT_EQ(bytes.substr(0, 2), c.jpeg ? "\xFF\xD8" : "BM");
    const TBitmap preview = Decode(bytes, c.jpeg);
    EXPECT_EQ(preview.Width(), c.expected.width);
    EXPECT_EQ(preview.Height(), c.expected.height);
    // BMP keeps exact colours; JPEG twice through the lossy codec stays close.
    EXPECT_LE(MaxDistanceFrom(preview, kColour), c.jpeg ? 8 : 0);
  }
}

// The file "picture" has no extension. The path still contains ".jpg" through its folder, and
// PreviewKindOf looks for that text anywhere, so it is read as a JPEG: 400 x 200 bounded by 180 x
// 180 gives 180 x 90.
TEST_F(MakePreviewTest, ReadsAJpegInsideAFolderNamedLikeOne) {
  std::filesystem::create_directories(fFolder.Path() / "x.jpg");
  const std::string path = SaveJpeg("x.jpg/picture", SolidBitmap(400, 200, kColour));
  std::string bytes;
  ASSERT_TRUE(MakePreview(path, 180, 180, bytes));
  const TBitmap preview = Decode(bytes, true);
  EXPECT_EQ(preview.Width(), 180);
  EXPECT_EQ(preview.Height(), 90);
}

TEST_F(MakePreviewTest, RefusesWhatItCannotPreview) {
  const std::string jpeg = SaveJpeg("photo.jpg", SolidBitmap(64, 64, kColour));
  const std::string jpegNamedJpeg = SaveJpeg("photo.jpeg", SolidBitmap(64, 64, kColour));
  const std::string bmpNamedJpg = SaveBmp("disguised.jpg", SolidBitmap(64, 64, kColour));
  const std::string jpegNamedBmp = SaveJpeg("disguised.bmp", SolidBitmap(64, 64, kColour));
  // Half of a valid JPEG: the header is sound but the data stops part way.
  std::string truncated = test::ReadFile(jpeg);
  truncated.resize(truncated.size() / 2);
  ASSERT_TRUE(WriteFile(fFolder.File("cut.jpg"), truncated));
  // A directory whose name passes the extension check but which cannot be read as a file.
  std::filesystem::create_directories(fFolder.Path() / "folder.jpg");
  // Nothing ever writes into these pipes: opening one must not wait for a writer.
  ASSERT_EQ(::mkfifo(fFolder.File("pipe.jpg").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(fFolder.File("pipe.bmp").c_str(), 0600), 0);
  struct TCase {
    const char* name;
    std::string path;
    int maxWidth, maxHeight;
  } cases[] = {
      {"zero width bound", jpeg, 0, 180},
      {"negative height bound", jpeg, 180, -1},
      {".jpeg is not a preview extension", jpegNamedJpeg, 180, 180},
      {"BMP data named .jpg", bmpNamedJpg, 180, 180},
      {"JPEG data named .bmp", jpegNamedBmp, 180, 180},
      {"truncated", fFolder.File("cut.jpg"), 180, 180},
      {"missing", fFolder.File("missing.jpg"), 180, 180},
      {"a folder named like a picture", fFolder.File("folder.jpg"), 180, 180},
      {"a named pipe read as JPEG", fFolder.File("pipe.jpg"), 180, 180},
      {"a named pipe read as BMP", fFolder.File("pipe.bmp"), 180, 180},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts with text so the check below shows that a failing MakePreview clears its output
    // rather than just leaving it alone.
    std::string bytes = "left over";
    EXPECT_FALSE(MakePreview(c.path, c.maxWidth, c.maxHeight, bytes));
    EXPECT_TRUE(bytes.empty());
  }
  std::string bytes;
  EXPECT_TRUE(MakePreview(jpeg, 180, 180, bytes));  // the same file with sound bounds
}

}  // namespace
}  // namespace qm
