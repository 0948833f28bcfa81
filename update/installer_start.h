#pragma once

#include <string>

namespace qm {

// Makes the file at path executable for its owner and starts it as a new process, with no shell
// in between and the program's environment. The new process runs on after this program ends.
// False when the file cannot be made executable or the process cannot start.
bool StartInstallerProcess(const std::string& path);

}  // namespace qm
