/*
 * Holds the process-wide Settings and moves them between memory and an ini file, always under
 * Settings.Lock. Loading and saving expand the same field-list macro, so each stored field is read
 * and written under the same key. The MIME table is kept in its own file and is loaded into
 * mimelist together with the settings. gMimeKeepFile holds a built-in table that stood in for an
 * unreadable table file, so that saving leaves that file alone.
 */
#include "settings/settings.h"

#include "platform/ini/ini_file.h"
#include "settings/mime_table.h"
#include "util/file_system.h"
#include "util/text_list.h"

namespace qm {

TSettings Settings;

namespace {

constexpr const char* kSection = "settings";

// The built-in table that stood in for a MIME file which exists but could not
// be read; empty otherwise. Guarded by Settings.Lock.
std::string gMimeKeepFile;

void ReadField(const TIniFile& ini, const char* key, TSettingText& field, const char* def) {
  field = ini.ReadString(kSection, key, def);
}
void ReadField(const TIniFile& ini, const char* key, TSettingInteger& field, TSettingInteger def) {
  field = ini.ReadInteger(kSection, key, def);
}
void ReadField(const TIniFile& ini, const char* key, TSettingBoolean& field, TSettingBoolean def) {
  field = ini.ReadBool(kSection, key, def);
}

void WriteField(TIniFile& ini, const char* key, const TSettingText& field) { ini.WriteString(kSection, key, field); }
void WriteField(TIniFile& ini, const char* key, TSettingInteger field) { ini.WriteInteger(kSection, key, field); }
void WriteField(TIniFile& ini, const char* key, TSettingBoolean field) { ini.WriteBool(kSection, key, field); }

}  // namespace

void InitSettings() {
  std::lock_guard<std::mutex> guard(Settings.Lock);
  // Assigns only the TSettingsValues part, so the mutex held here is not touched.
  static_cast<TSettingsValues&>(Settings) = TSettingsValues{};
  gMimeKeepFile.clear();
}

void DoneSettings() {}

TSettingsValues CopySettings() {
  std::lock_guard<std::mutex> guard(Settings.Lock);
  return static_cast<const TSettingsValues&>(Settings);
}

void ApplySettings(const TSettingsValues& values) {
  std::lock_guard<std::mutex> guard(Settings.Lock);
  static_cast<TSettingsValues&>(Settings) = values;
}

int32_t ServerPort() {
  std::lock_guard<std::mutex> guard(Settings.Lock);
  // Only a positive PortOverride wins over the stored Port.
  return Settings.PortOverride > 0 ? Settings.PortOverride : Settings.Port;
}

void LoadSettings(const std::string& fileName) {
  std::lock_guard<std::mutex> guard(Settings.Lock);
  TIniFile ini(fileName);
#define QM_LOAD_SETTING(kind, field, key, def) ReadField(ini, key, Settings.field, def);
  QM_STORED_SETTINGS(QM_LOAD_SETTING)
#undef QM_LOAD_SETTING

  const std::string mimeFile = Settings.Mainpath + kMimeFileName;
  bool fromFile = false;
  Settings.mimelist = ListToText(LoadMimeTable(mimeFile, &fromFile));
  // A table file that exists but cannot be read is not replaced by the built-in
  // table at the next save: the user's own table would be lost.
  gMimeKeepFile = (!fromFile && IsRegularFile(mimeFile)) ? Settings.mimelist : std::string();
}

bool SaveSettings(const std::string& fileName) {
  std::lock_guard<std::mutex> guard(Settings.Lock);
  TIniFile ini(fileName);
#define QM_SAVE_SETTING(kind, field, key, def) WriteField(ini, key, Settings.field);
  QM_STORED_SETTINGS(QM_SAVE_SETTING)
#undef QM_SAVE_SETTING
  if (!ini.UpdateFile()) return false;

  if (!gMimeKeepFile.empty() && gMimeKeepFile == Settings.mimelist) return true;
  if (SaveMimeTable(Settings.Mainpath + kMimeFileName, TextToList(Settings.mimelist))) gMimeKeepFile.clear();
  return true;
}

}  // namespace qm
