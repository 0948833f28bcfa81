#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "html/page_look.h"

namespace qm::test {

// The look of the default settings, with a fixed clock text.
inline TPageLook DefaultLook() {
  TPageLook look;
  look.ServerName = "Quillmoor";
  look.Background = "#efefef";
  look.Color_Body = "#ffffff";
  look.Color_Title = "#000000";
  look.Font_Title = "<font face=\"Verdana\" size=5 color=#ffffff>";
  look.Color_Header = "#cccccc";
  look.Font_Header = "<font face=\"Verdana\" size=3 color=#000000>";
  look.Color_Listing = "#ffffff";
  look.NowText = "12/15/24 10:30:00";
  return look;
}

// The whole content of a file; empty when it cannot be read.
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A fresh folder below TMPDIR, removed with everything in it at the end.
class TTempFolder {
 public:
  TTempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "html-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) fPath = pattern + "/";
  }
  ~TTempFolder() {
    std::error_code ignored;
    if (!fPath.empty()) std::filesystem::remove_all(fPath, ignored);
  }
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;
  // Ends in "/".
  const std::string& Path() const { return fPath; }

 private:
  std::string fPath;
};

}  // namespace qm::test
