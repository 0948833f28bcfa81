#pragma once

#include <string>

namespace qm {

// The user's configuration home: $XDG_CONFIG_HOME when it is an absolute path,
// else $HOME/.config (the password database's home when HOME is unset). No
// trailing "/". Empty when no home can be found.
std::string UserConfigFolder();

// UserConfigFolder() + "/" + programName + "/", made with its parents when
// create is set (the name is returned even when that fails). Empty when no
// home can be found.
std::string ProgramConfigFolder(const std::string& programName, bool create);

}  // namespace qm
