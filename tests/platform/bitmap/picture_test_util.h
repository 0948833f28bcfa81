#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>

#include "platform/bitmap/bitmap.h"

namespace qm {
// Lets GoogleTest show colours as (r, g, b).
void PrintTo(const TRgb& colour, std::ostream* out);
}  // namespace qm

namespace qm::test {

// A fresh folder under the test's temporary folder, removed by the destructor.
class TScratchFolder {
 public:
  TScratchFolder();
  ~TScratchFolder();
  std::string File(const std::string& name) const;
  const std::filesystem::path& Path() const { return fPath; }

 private:
  std::filesystem::path fPath;
};

bool WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);

TBitmap SolidBitmap(int width, int height, TRgb colour);
// Four quadrants: red top left, green top right, blue bottom left, white bottom right.
TBitmap QuadrantBitmap(int width, int height);

// Largest difference of one channel between the two colours.
int ColourDistance(TRgb a, TRgb b);
// Largest ColourDistance of any pixel of picture from colour.
int MaxDistanceFrom(const TBitmap& picture, TRgb colour);

}  // namespace qm::test
