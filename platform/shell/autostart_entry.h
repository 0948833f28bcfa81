#pragma once

#include <string>

namespace qm {

// Starting a program with the desktop session, through an XDG autostart entry:
// UserConfigFolder()/autostart/<displayName>.desktop. displayName is the
// program file's name (for example "quillmoor"); it must be a plain file name
// (no "/", not "." or "..", no control characters), else every operation
// gives false and touches nothing.

// Writes the entry that starts fileName, when fileName names an existing
// regular file; the autostart folder is made when missing. True when the entry
// was written.
bool RunOnWinStartupSet(const std::string& displayName, const std::string& fileName);
// Removes the entry. True when it existed and was removed.
bool RunOnWinStartupDelete(const std::string& displayName);
// True when the entry exists.
bool RunOnWinStartupExists(const std::string& displayName);

// The entry's file name, empty for a displayName that is refused above.
std::string AutostartEntryPath(const std::string& displayName);

// The Exec value that starts program with no arguments, quoted as the desktop
// entry format requires; empty when program holds a control character
// (a line break would let the path write keys of its own).
std::string DesktopExecValue(const std::string& program);

}  // namespace qm
