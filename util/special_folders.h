#pragma once

#include <string>

namespace qm {

// The user's home folder: $HOME when it is an absolute path, else the password database's entry
// for this user. Empty when neither gives one.
std::string UserHomeFolder();

// An XDG base folder: $variable when it holds an absolute path (a relative value is ignored, as
// XDG requires), else the home folder + "/" + underHome. No trailing "/"; empty without a home.
std::string XdgBaseFolder(const char* variable, const char* underHome);

// Special folders, numbered as the program has always named them.
inline constexpr int kCsidlPersonal = 0x05;       // the user's documents
inline constexpr int kCsidlDrives = 0x11;         // root of the folder tree
inline constexpr int kCsidlAppData = 0x1A;        // the user's application data
inline constexpr int kCsidlCommonAppData = 0x23;  // application data of this server

// kCsidlAppData and kCsidlCommonAppData: ${XDG_DATA_HOME:-$HOME/.local/share} (this server runs
// as one user, so both are that user's data home); kCsidlPersonal: $XDG_DOCUMENTS_DIR, else
// $HOME/Documents when it is a folder, else $HOME; kCsidlDrives: "/". Empty for any other number
// or when the user's home cannot be found. Relative XDG values are ignored, as XDG requires.
std::string SpecialFolderPath(int csidl);

// Sets (non-empty) or clears (empty) the data folder chosen on the command line (--data-dir).
// Thread-safe; meant to be called once at start-up before ProgramDataFolder.
void SetDataFolderOverride(const std::string& folder);
std::string DataFolderOverride();

// The folder for a program's data, without a trailing "/".
// perUser false (the server's data folder): the override set above, else $QUILLMOOR_DATA_DIR, else
// SpecialFolderPath(kCsidlCommonAppData) + [subFolder] + program name. An override or the
// environment variable names the whole folder; subFolder and programName are then not appended.
// perUser true: SpecialFolderPath(kCsidlAppData) (kCsidlPersonal when that is empty) + [subFolder]
// + program name. The program name is reduced to its file-name part without extension. With
// create, a missing folder is made with all its parents (the path is returned even if that fails).
// Empty when no override is set and the user's home cannot be found.
std::string ProgramDataFolder(const std::string& programName, const std::string& subFolder, bool perUser, bool create);

}  // namespace qm
