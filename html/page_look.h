#pragma once

#include <string>

namespace qm {

// The settings values a page shows, copied once when the page is built so
// that one page never takes the settings lock per row. Colours and fonts are
// inserted as stored, unescaped: the font values are HTML start tags.
struct TPageLook {
  std::string ServerName;
  std::string Background;
  std::string Color_Body;
  std::string Color_Title;
  std::string Font_Title;
  std::string Color_Header;
  std::string Font_Header;
  std::string Color_Listing;
  bool previewpictures = false;
  std::string LogoFile;  // login page logo; empty = none
  std::string Mainpath;  // data folder, ending in "/", holding icon-cache/
  std::string NowText;   // current local date and time, as the foot shows it
};

// Reads the values from the process-wide settings, one field at a time
// (each read takes the settings lock on its own), and the clock. Any thread.
TPageLook ReadPageLook();

}  // namespace qm
