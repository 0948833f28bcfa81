#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "settings/settings_table.h"

namespace qm {

inline constexpr const char* kSettingsFileName = "Settings.List";
inline constexpr const char* kMimeFileName = "mimelisting.lst";

// The values of the settings record, copyable. Before LoadSettings every field
// is empty, false or 0; LoadSettings fills the stored ones from the file or
// their defaults (settings/settings_table.h).
struct TSettingsValues {
  std::string AppFolder;  // the program's folder, ending in "/"
  std::string Mainpath;   // the data folder, ending in "/"
#define QM_DECLARE_SETTING(kind, field, key, def) TSetting##kind field{};
  QM_STORED_SETTINGS(QM_DECLARE_SETTING)
#undef QM_DECLARE_SETTING
  // The MIME table as a ;-list of entries ".ext=type" (the form of ListToText, util/text_list.h).
  std::string mimelist;
  // A port given on the command line for this run only (0 = none). Never read
  // from or written to Settings.List; ServerPort() prefers it to Port.
  int32_t PortOverride = 0;
};

// The process-wide settings record. Lock guards every field; it is a leaf lock:
// no other lock is taken while it is held, and nothing takes it twice. Read
// fields with ReadSetting (one field at a time) or CopySettings (a batch).
// Code that holds Lock itself may use the fields directly.
struct TSettings : TSettingsValues {
  mutable std::mutex Lock;
};

extern TSettings Settings;

// Resets every field to empty, false or 0. Called once at start-up before
// anything reads a setting.
void InitSettings();
void DoneSettings();

// One field under the lock: ReadSetting(&TSettings::thumbwidth).
template <class T>
T ReadSetting(T TSettingsValues::*field) {
  std::lock_guard<std::mutex> guard(Settings.Lock);
  return Settings.*field;
}

template <class T, class V>
void WriteSetting(T TSettingsValues::*field, V&& value) {
  std::lock_guard<std::mutex> guard(Settings.Lock);
  Settings.*field = std::forward<V>(value);
}

// The whole record under the lock (the settings dialog's batch read).
TSettingsValues CopySettings();
// Replaces every field under the lock (the settings dialog's batch write).
void ApplySettings(const TSettingsValues& values);

// The port the server listens on: PortOverride when set, else Port.
int32_t ServerPort();

// Reads the stored settings from fileName (a missing or unreadable file gives
// every default) and the MIME table from Mainpath + kMimeFileName (a missing
// file gives the built-in table). Holds the lock throughout; Mainpath must be
// set first.
void LoadSettings(const std::string& fileName);

// Writes the stored settings to fileName, keeping any other sections and keys
// of that file, then the MIME table to Mainpath + kMimeFileName. False when the
// settings file could not be written; the old file is then untouched and the
// MIME file is not written either. A failed MIME write is not reported: the
// table stays in memory and is written at the next save. Holds the lock.
bool SaveSettings(const std::string& fileName);

}  // namespace qm
