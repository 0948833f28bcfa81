/*
 * Takes one snapshot of the page settings and the current time for building a page.
 */
#include "html/page_look.h"

#include "settings/settings.h"
#include "util/date_time.h"

namespace qm {

// The fields are separate reads, so a settings change made while this runs can leave the snapshot
// mixing old and new values.
TPageLook ReadPageLook() {
  TPageLook look;
  look.ServerName = ReadSetting(&TSettingsValues::ServerName);
  look.Background = ReadSetting(&TSettingsValues::Background);
  look.Color_Body = ReadSetting(&TSettingsValues::Color_Body);
  look.Color_Title = ReadSetting(&TSettingsValues::Color_Title);
  look.Font_Title = ReadSetting(&TSettingsValues::Font_Title);
  look.Color_Header = ReadSetting(&TSettingsValues::Color_Header);
  look.Font_Header = ReadSetting(&TSettingsValues::Font_Header);
  look.Color_Listing = ReadSetting(&TSettingsValues::Color_Listing);
  look.previewpictures = ReadSetting(&TSettingsValues::previewpictures);
  look.LogoFile = ReadSetting(&TSettingsValues::LogoFile);
  look.Mainpath = ReadSetting(&TSettingsValues::Mainpath);
  look.NowText = DateTimeToText(Now());
  return look;
}

}  // namespace qm
