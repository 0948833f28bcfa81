/*
 * Checks the folder picture. The shipped FolderExt.bmp must match the folder icon drawn on white.
 * EnsureFolderPicture must write that picture only when the file is absent. ShippedIconCacheFolder
 * must find the shipped icon folder either beside a build or through an installed share path. The
 * fixture gives each test its own temporary root, which is removed afterwards.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "icons/drawn_icons.h"
#include "icons/icon_cache_folder.h"
#include "platform/bitmap/bmp_file.h"
#include "tests/support/temp_folder.h"

namespace qm {
namespace {

// Compares the sizes first. It then compares all pixel bytes with one memcmp from row 0, taking
// the rows as one block of RowBytes times Height bytes.
bool SamePixels(const TBitmap& a, const TBitmap& b) {
    return a.Width() == b.Width() && a.Height() == b.Height() &&
           std::memcmp(a.Row(0), b.Row(0), a.RowBytes() * static_cast<size_t>(a.Height())) == 0;
}

TEST(FolderPicture, ShippedFileIsTheDrawnFolder) {
    TBitmap shipped;
    ASSERT_TRUE(LoadBmpFile(QUILLMOOR_SHIPPED_ICON_CACHE "/FolderExt.bmp", shipped));
    EXPECT_EQ(shipped.Width(), 16);
    EXPECT_EQ(shipped.Height(), 16);
    EXPECT_TRUE(SamePixels(shipped, DrawnFolderIcon(TRgb{255, 255, 255})));
}

class IconCacheFolderTest : public testing::Test {
  protected:
    // An empty root means the temporary folder could not be made. Every path built below would
    // then start at "/".
    void SetUp() override { ASSERT_FALSE(fRoot.empty()); }
    test::TTempFolder fTemp;
    // Initialised after fTemp because members are built in declaration order, so the folder
    // already exists when Path() is read.
    const std::string fRoot = fTemp.Path();
};

TEST_F(IconCacheFolderTest, EnsureWritesOnlyAMissingPicture) {
    ASSERT_TRUE(EnsureFolderPicture(fRoot));
    TBitmap written;
    ASSERT_TRUE(LoadBmpFile(fRoot + "/FolderExt.bmp", written));
    EXPECT_TRUE(SamePixels(written, DrawnFolderIcon(TRgb{255, 255, 255})));

    // Replaces the picture with other bytes, then passes the folder with an extra slash. The
    // second call must still succeed and must leave those bytes untouched.
    std::ofstream(fRoot + "/FolderExt.bmp", std::ios::trunc) << "own picture";
    EXPECT_TRUE(EnsureFolderPicture(fRoot + "/"));
    std::ifstream in(fRoot + "/FolderExt.bmp");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "own picture");

    EXPECT_FALSE(EnsureFolderPicture(fRoot + "/no such folder"));
}

TEST_F(IconCacheFolderTest, ShippedFolderBesideProgramOrInstalled) {
    const std::string build = fRoot + "/build";
    const std::string installed = fRoot + "/usr/bin";
    std::filesystem::create_directories(build + "/icon-cache");
    std::filesystem::create_directories(installed);
    std::filesystem::create_directories(fRoot + "/usr/share/quillmoor/icon-cache");

    // The build folder has an icon-cache subfolder and wins. For the bin folder the answer goes
    // through ../share/quillmoor/icon-cache/. A folder with neither, or an empty string, gives an
    // empty result.
    EXPECT_EQ(ShippedIconCacheFolder(build), build + "/icon-cache/");
    EXPECT_EQ(ShippedIconCacheFolder(installed + "/"), installed + "/../share/quillmoor/icon-cache/");
    EXPECT_EQ(ShippedIconCacheFolder(fRoot + "/nowhere"), "");
    EXPECT_EQ(ShippedIconCacheFolder(""), "");
}

}  // namespace
}  // namespace qm
