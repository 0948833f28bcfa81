/*
 * Tests the freedesktop icon source and the MIME database it reads. Each test builds its own data
 * folder under a temporary root: a globs2 file, generic-icons and icons mappings, and a 16x16
 * mimetypes theme folder. Names are typed by glob weight, case and pattern length, and each type
 * maps to a list of icon names. Theme PNGs are blended onto a background colour and scaled to
 * 16x16. A drawn picture is used when the theme has no readable one, and a missing or empty path
 * gives no picture.
 */
#include "icons/freedesktop_icon_source.h"

#include <gtest/gtest.h>
#include <png.h>
#include <stdlib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "icons/drawn_icons.h"
#include "icons/mime_database.h"
#include "tests/support/temp_folder.h"

namespace qm {
namespace {

// A blue background, so blending the half transparent white pixel onto it gives a colour that
// differs from both.
constexpr TRgb kBackground{0, 0, 200};

// A data folder of its own: a small MIME database and a theme with two icons.
class FreedesktopIconSourceTest : public testing::Test {
  protected:
    // Each globs2 line reads weight:type:pattern, with an optional ":cs" for a case-sensitive
    // match. *.thing appears twice, at weights 60 and 40, so that the weights decide between them.
    void SetUp() override {
        ASSERT_FALSE(fRoot.empty());
        std::filesystem::create_directories(fRoot + "/data/mime");
        std::filesystem::create_directories(Theme());
        std::filesystem::create_directories(fRoot + "/files");
        test::WriteBytes(fRoot + "/data/mime/globs2",
                         "# generated\n"
                         "50:text/plain:*.txt\n"
                         "50:application/gzip:*.gz\n"
                         "50:application/x-compressed-tar:*.tar.gz\n"
                         "50:text/x-csrc:*.c\n"
                         "50:text/x-c++src:*.C:cs\n"
                         "50:text/x-makefile:makefile\n"
                         "10:text/x-readme:readme*\n"
                         "60:audio/x-thing:*.thing\n"
                         "40:text/plain:*.thing\n"
                         "50:video/x-odd:*.odd\n");
        test::WriteBytes(fRoot + "/data/mime/generic-icons", "audio/x-thing:audio-x-generic\n");
        test::WriteBytes(fRoot + "/data/mime/icons", "text/x-readme:text-x-readme-own\n");
    }

    std::string Theme() const { return fRoot + "/data/icons/Adwaita/16x16/mimetypes"; }

    // A size x size RGBA picture: opaque red, except a fully transparent pixel
    // at (1,0) and a half transparent white one at (2,0).
    static void WritePng(const std::string& path, int size) {
        // The buffer starts zeroed, so setting red and alpha to 255 makes every pixel opaque red
        // (255,0,0,255).
        std::vector<uint8_t> rgba(static_cast<size_t>(size) * size * 4);
        for (size_t i = 0; i < rgba.size(); i += 4) {
            rgba[i] = 255;
            rgba[i + 3] = 255;
        }
        // Pixel 1 starts at byte 4 and becomes all zero, which is fully transparent. Pixel 2
        // starts at byte 8 and becomes white with alpha 128.
        std::memset(&rgba[4], 0, 4);
        std::memset(&rgba[8], 255, 3);
        rgba[11] = 128;
        png_image image;
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        image.width = static_cast<png_uint_32>(size);
        image.height = static_cast<png_uint_32>(size);
        image.format = PNG_FORMAT_RGBA;
        // A row stride of 0 lets libpng work out the packed row length itself. A failing ASSERT
        // here only returns from this helper.
        ASSERT_NE(png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr), 0);
    }

    // Writes a small real file because the source gives no picture for a path that does not exist.
    std::string File(const std::string& name) {
        const std::string path = fRoot + "/files/" + name;
        test::WriteBytes(path, "content");
        return path;
    }

    test::TTempFolder fTemp;
    const std::string fRoot = fTemp.Path();
};

TEST_F(FreedesktopIconSourceTest, TypeFromGlobs) {
    TMimeDatabase mime({fRoot + "/data"});
    struct Row {
        const char* name;
        const char* type;
    } rows[] = {
        {"notes.TXT", "text/plain"},  // case-blind by default
        {"main.c", "text/x-csrc"},
        {"main.C", "text/x-c++src"},                        // case-sensitive glob
        {"backup.tar.gz", "application/x-compressed-tar"},  // longest pattern at equal weight
        {"file.gz", "application/gzip"},
        {"Makefile", "text/x-makefile"},
        {"README.md", "text/x-readme"},
        {"a.thing", "audio/x-thing"},  // the heavier glob wins
        {"unknown.zzz", "application/octet-stream"},
        {"noextension", "application/octet-stream"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(mime.TypeForName(row.name), row.type);
    }
    // An entry from the icons file comes first. Next comes the type with "/" turned into "-". A
    // generic name comes last: text-x-generic for text/x-readme, and audio-x-generic for
    // audio/x-thing.
    EXPECT_EQ(mime.IconNamesFor("text/x-readme"),
              (std::vector<std::string>{"text-x-readme-own", "text-x-readme", "text-x-generic"}));
    EXPECT_EQ(mime.IconNamesFor("audio/x-thing"), (std::vector<std::string>{"audio-x-thing", "audio-x-generic"}));
}

TEST_F(FreedesktopIconSourceTest, ThemePictureBlendedOntoBackground) {
    WritePng(Theme() + "/text-plain.png", 16);
    TFreedesktopIconSource source({fRoot + "/data"}, kBackground);
    TBitmap icon;
    ASSERT_TRUE(source.SmallIcon(File("notes.txt"), icon));
    ASSERT_EQ(icon.Width(), 16);
    ASSERT_EQ(icon.Height(), 16);
    EXPECT_EQ(icon.Pixel(0, 0), (TRgb{255, 0, 0}));
    // The fully transparent pixel shows exactly the background.
    EXPECT_EQ(icon.Pixel(1, 0), kBackground);
    // Worked blend for white at alpha 128 over (0,0,200). Red and green are 255*128/255 = 128.
    // Blue is 128 + 200*127/255 = 128 + 99.6, which rounds to 228.
    EXPECT_EQ(icon.Pixel(2, 0), (TRgb{128, 128, 228}));
}

TEST_F(FreedesktopIconSourceTest, GenericIconAndLargerPictures) {
    // Only a 32x32 picture of the generic icon exists. The source must therefore fall back from
    // audio-x-thing to audio-x-generic and scale the picture down to 16x16, and the centre stays
    // opaque red.
    WritePng(Theme() + "/audio-x-generic.png", 32);
    TFreedesktopIconSource source({fRoot + "/data"}, kBackground);
    TBitmap icon;
    ASSERT_TRUE(source.SmallIcon(File("song.thing"), icon));
    EXPECT_EQ(icon.Width(), 16);
    EXPECT_EQ(icon.Height(), 16);
    EXPECT_EQ(icon.Pixel(8, 8), (TRgb{255, 0, 0}));
}

TEST_F(FreedesktopIconSourceTest, DrawnPictureWhenTheThemeHasNone) {
    // A file with a PNG name but no PNG content counts as no picture. clip.odd therefore gets a
    // drawn icon, like the types the theme lacks entirely.
    test::WriteBytes(Theme() + "/video-x-generic.png", "not a picture");
    TFreedesktopIconSource source({fRoot + "/data"}, kBackground);
    for (const char* name : {"clip.odd", "plain.zzz", "notes.txt"}) {
        SCOPED_TRACE(name);
        TBitmap icon;
        ASSERT_TRUE(source.SmallIcon(File(name), icon));
        // The expected picture is drawn for the type the database gives the name. The comparison
        // covers all 16*16*3 bytes of the RGB rows.
        const TBitmap drawn = DrawnFileIcon(TMimeDatabase({fRoot + "/data"}).TypeForName(name), kBackground);
        ASSERT_EQ(icon.Width(), 16);
        EXPECT_EQ(std::memcmp(icon.Row(0), drawn.Row(0), 16 * 16 * 3), 0);
        EXPECT_EQ(icon.Pixel(0, 0), kBackground);  // the page leaves its corner to the background
    }
    // Kinds are told apart.
    const TBitmap text = DrawnFileIcon("text/plain", kBackground);
    // Drawing text/plain and video/x-odd must give different bytes, so the drawn icon depends on
    // the type.
    const TBitmap video = DrawnFileIcon("video/x-odd", kBackground);
    EXPECT_NE(std::memcmp(text.Row(0), video.Row(0), 16 * 16 * 3), 0);
}

TEST_F(FreedesktopIconSourceTest, NoPictureForAMissingFile) {
    // The theme does have text-plain.png, so only the file's absence can make these calls fail.
    WritePng(Theme() + "/text-plain.png", 16);
    TFreedesktopIconSource source({fRoot + "/data"}, kBackground);
    TBitmap icon;
    EXPECT_FALSE(source.SmallIcon(fRoot + "/files/gone.txt", icon));
    EXPECT_FALSE(source.SmallIcon("", icon));
    EXPECT_TRUE(icon.Empty());
}

}  // namespace
}  // namespace qm
