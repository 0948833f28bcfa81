/*
 * Loads a PNG through libpng's simplified API as 8-bit RGBA, blends every pixel over a background
 * colour into a 3-byte-per-pixel TBitmap, and stretches the result to the small icon square when
 * its size differs. The declared size is checked after the header is read and before the pixel
 * buffer is allocated. icon is assigned only on success.
 */
#include "icons/png_icon.h"

#include <png.h>

#include <cstring>
#include <vector>

#include "icons/icon_source.h"
#include "platform/bitmap/stretch.h"

namespace qm {

namespace {

// Icons are small; a larger declared size is no icon and is not allocated.
constexpr png_uint_32 kMaxIconSide = 1024;

// Rounded alpha blend: front 255 over back 0 at alpha 128 gives (32640 + 127) / 255 = 128; the
// +127 rounds to nearest instead of down.
uint8_t Blend(uint8_t front, uint8_t back, uint8_t alpha) {
    return static_cast<uint8_t>((front * alpha + back * (255 - alpha) + 127) / 255);
}

}  // namespace

bool LoadPngIcon(const std::string& path, TRgb background, TBitmap& icon) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return false;
    // A zero side or one above 1024 is refused before PNG_IMAGE_SIZE allocates; the largest
    // accepted icon needs 4 MiB of RGBA.
    if (image.width == 0 || image.height == 0 || image.width > kMaxIconSide || image.height > kMaxIconSide) {
        png_image_free(&image);
        return false;
    }
    // Asking for RGBA makes libpng convert any colour type and bit depth to 4 bytes per pixel, so
    // the loop can take in[3] as alpha.
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> rgba(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        return false;
    }

    TBitmap picture(static_cast<int>(image.width), static_cast<int>(image.height));
    for (int y = 0; y < picture.Height(); ++y) {
        // Stride 0 given to finish_read means packed rows, so each RGBA row starts width * 4 bytes
        // after the previous.
        const uint8_t* in = rgba.data() + static_cast<size_t>(y) * image.width * 4;
        uint8_t* out = picture.Row(y);
        for (int x = 0; x < picture.Width(); ++x, in += 4, out += 3) {
            out[0] = Blend(in[0], background.r, in[3]);
            out[1] = Blend(in[1], background.g, in[3]);
            out[2] = Blend(in[2], background.b, in[3]);
        }
    }
    // A picture already at the target size skips the stretch.
    if (picture.Width() == kSmallIconSize && picture.Height() == kSmallIconSize) {
        icon = std::move(picture);
        return true;
    }
    TBitmap scaled;
    if (!StretchBitmap(picture, kSmallIconSize, kSmallIconSize, scaled)) return false;
    icon = std::move(scaled);
    return true;
}

}  // namespace qm
