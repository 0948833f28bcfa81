#pragma once

#include <cstdint>
#include <string>

// Every setting kept in Settings.List, defined once:
//   X(kind, field of TSettings, key in the file, default when the key is missing)
// Kinds: Text (std::string), Integer (int32_t), Boolean (bool). Rows stand in
// the order in which the keys are read and written. Adding a setting is adding
// one row; the field, loading and saving follow from it.
#define QM_STORED_SETTINGS(X)                                                       \
  X(Text, ServerName, "servername", "Quillmoor")                                    \
  X(Text, LogoFile, "logofile", "")                                                 \
  X(Boolean, StartOnStartup, "startonstartup", false)                               \
  X(Boolean, MinimizeOnStart, "startminimized", false)                              \
  X(Integer, Port, "port", 80)                                                      \
  X(Integer, SessionTimeout, "sessiontimeout", 120000)                              \
  X(Integer, maxConnections, "maxConnections", 100)                                 \
  X(Integer, LogLines, "loglines", 0)                                               \
  X(Text, LogFile, "logfile", "")                                                   \
  X(Text, dontlog, "dontlog", "*.bmp;*.gif;*.jpg")                                  \
  X(Boolean, disableupdatecheck, "disableupdatecheck", false)                       \
  X(Text, Font_Title, "font_title", "<font face=\"Verdana\" size=5 color=#ffffff>")  \
  X(Text, Font_Header, "font_header", "<font face=\"Verdana\" size=3 color=#000000>") \
  X(Text, Font_Listing, "font_listing", "<font face=\"Verdana\" size=1 color=#000000>") \
  X(Text, Font_Body, "font_body", "<font face=\"Verdana\" size=2 color=#000000>")    \
  X(Text, Color_Title, "color_title", "#000000")                                    \
  X(Text, Color_Header, "color_header", "#cccccc")                                  \
  X(Text, Color_Listing, "color_listing", "#ffffff")                                \
  X(Text, Color_Body, "color_body", "#ffffff")                                      \
  X(Boolean, previewpictures, "previewpictures", false)                             \
  X(Integer, thumbwidth, "thumbwidth", 180)                                         \
  X(Integer, thumbheight, "thumbheight", 180)                                       \
  X(Text, Background, "background", "#efefef")                                      \
  X(Text, customStyleFile, "stylefile", "")                                         \
  X(Text, allowedfiles, "allowed_files", "")                                        \
  X(Text, deniedfiles, "denied_files", "*.EXE;*.DLL")                              \
  X(Text, updatehost, "updatehost", "updates.quillmoor.invalid")                    \
  X(Integer, updateport, "updateport", 4995)                                        \
  X(Text, updateinstallerfile, "updateinstallerfile", "QuillmoorInstall.exe")       \
  X(Text, updatenotesfile, "updatenotesfile", "QuillmoorInstall.txt")               \
  X(Text, updatepublisherkey, "updatepublisherkey", "")

namespace qm {

using TSettingText = std::string;
using TSettingInteger = int32_t;
using TSettingBoolean = bool;

}  // namespace qm
