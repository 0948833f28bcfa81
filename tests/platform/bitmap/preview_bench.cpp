// Times MakePreview on a large JPEG and a large 24-bit BMP. Not a test: build
// it in a release configuration and compare the figures by hand with other
// thumbnail tools run on the same files.
//
//   quillmoor_preview_bench [--keep] [runs] [picture...]
//
// Without pictures, writes bench-4000x3000.jpg and .bmp (photo-like content)
// into the temporary folder; runs each preview `runs` times (default 15) at
// 180 x 180 and prints the median and the fastest time. --keep leaves the
// written files for the other tools.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/bitmap/bitmap.h"
#include "platform/bitmap/bmp_file.h"
#include "platform/bitmap/jpeg_file.h"
#include "platform/bitmap/preview.h"

namespace {

// Smooth gradients with fine noise, so that the JPEG is about as hard to
// decode as a camera picture of the same size.
qm::TBitmap PhotoLike(int width, int height) {
  qm::TBitmap picture(width, height);
  uint32_t seed = 12345;
  for (int y = 0; y < height; ++y) {
    uint8_t* row = picture.Row(y);
    for (int x = 0; x < width; ++x) {
      seed = seed * 1664525u + 1013904223u;
      const int noise = static_cast<int>(seed >> 27) - 16;
      row[x * 3] = static_cast<uint8_t>(std::clamp(x * 255 / width + noise, 0, 255));
      row[x * 3 + 1] = static_cast<uint8_t>(std::clamp(y * 255 / height + noise, 0, 255));
      row[x * 3 + 2] = static_cast<uint8_t>(std::clamp(((x ^ y) & 0xFF) / 2 + 64 + noise, 0, 255));
    }
  }
  return picture;
}

void Time(const char* name, const std::string& path, int runs) {
  std::vector<double> ms;
  std::vector<double> cpuMs;
  size_t size = 0;
  for (int i = 0; i < runs; ++i) {
    std::string bytes;
    const std::clock_t cpuStart = std::clock();
    const auto start = std::chrono::steady_clock::now();
    const bool ok = qm::MakePreview(path, 180, 180, bytes);
    const auto end = std::chrono::steady_clock::now();
    cpuMs.push_back(1000.0 * static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC);
    if (!ok) {
      std::printf("%s: preview failed\n", name);
      return;
    }
    size = bytes.size();
    ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
  }
  std::sort(ms.begin(), ms.end());
  std::sort(cpuMs.begin(), cpuMs.end());
  // On a busy machine the processor time is the steadier figure.
  std::printf("%-26s median %7.2f ms  fastest %7.2f ms  median CPU %7.2f ms  (%zu bytes out, %d runs)\n", name,
              ms[ms.size() / 2], ms.front(), cpuMs[cpuMs.size() / 2], size, runs);
}

}  // namespace

int main(int argc, char** argv) {
  bool keep = false;
  int runs = 15;
  std::vector<std::string> pictures;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--keep") == 0) keep = true;
    else if (std::atoi(argv[i]) > 0) runs = std::atoi(argv[i]);
    else pictures.push_back(argv[i]);
  }
  if (!pictures.empty()) {
    for (const std::string& path : pictures) Time(path.c_str(), path, runs);
    return 0;
  }
  const std::filesystem::path folder = std::filesystem::temp_directory_path();
  const std::string jpeg = (folder / "bench-4000x3000.jpg").string();
  const std::string bmp = (folder / "bench-4000x3000.bmp").string();
  const qm::TBitmap picture = PhotoLike(4000, 3000);
  std::string bytes;
  if (!qm::EncodeJpeg(picture, 90, bytes)) return 1;
  if (FILE* f = std::fopen(jpeg.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  if (!qm::SaveBmpFile(picture, bmp)) return 1;
  std::printf("pictures in %s (JPEG %zu bytes)\n", folder.string().c_str(), bytes.size());
  Time("JPEG 4000x3000 -> 180x135", jpeg, runs);
  Time("BMP 4000x3000 -> 180x135", bmp, runs);
  if (!keep) {
    std::filesystem::remove(jpeg);
    std::filesystem::remove(bmp);
  }
  return 0;
}
