/*
 * Shared helpers for the bitmap tests: a scratch folder that removes itself, binary file reading
 * and writing, generated solid and four-quadrant pictures, and a per-channel colour distance used
 * to judge lossy results.
 */
#include "tests/platform/bitmap/picture_test_util.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <unistd.h>

namespace qm {
// Lets googletest print TRgb values in failure messages, found by argument-dependent lookup in
// namespace qm, with each channel printed as an int.
void PrintTo(const TRgb& colour, std::ostream* out) {
  *out << "(" << int{colour.r} << ", " << int{colour.g} << ", " << int{colour.b} << ")";
}
}  // namespace qm

namespace qm::test {

TScratchFolder::TScratchFolder() {
  // The process id plus an atomic counter give each folder in a run its own name. remove_all
  // clears anything left under that name before the folder is created.
  static std::atomic<int> counter{0};
  fPath = std::filesystem::temp_directory_path() /
          ("bitmap-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  std::filesystem::remove_all(fPath);
  std::filesystem::create_directories(fPath);
}

TScratchFolder::~TScratchFolder() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(fPath, ignored);
}

std::string TScratchFolder::File(const std::string& name) const { return (fPath / name).string(); }

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // False when the file couldn't be opened or the write failed.
  return static_cast<bool>(out);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // Returns an empty string when the file can't be opened.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TBitmap SolidBitmap(int width, int height, TRgb colour) {
  TBitmap picture(width, height);
  picture.Fill(colour);
  return picture;
}

TBitmap QuadrantBitmap(int width, int height) {
  TBitmap picture(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Splits at width / 2 and height / 2, with red top-left, green top-right, blue bottom-left
      // and white bottom-right. With odd sizes the right and bottom parts get the extra column or
      // row.
      const bool right = x >= width / 2;
      const bool bottom = y >= height / 2;
      TRgb c = !bottom ? (!right ? TRgb{255, 0, 0} : TRgb{0, 255, 0}) : (!right ? TRgb{0, 0, 255} : TRgb{255, 255, 255});
      picture.SetPixel(x, y, c);
    }
  }
  return picture;
}

int ColourDistance(TRgb a, TRgb b) {
  // Largest per-channel difference, e.g. (200, 120, 40) and (195, 128, 40) are 8 apart.
  return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

int MaxDistanceFrom(const TBitmap& picture, TRgb colour) {
  int worst = 0;
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) worst = std::max(worst, ColourDistance(picture.Pixel(x, y), colour));
  }
  // Returns 0 for an empty picture, since no pixel is visited.
  return worst;
}

}  // namespace qm::test
