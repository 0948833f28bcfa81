#pragma once

#include <string>

namespace qm {

// Shows folder in the desktop's file manager (xdg-open, started without a
// shell; the folder is passed as one absolute path argument). False when
// folder is empty or not a folder, or when no handler could be started. Does
// not wait for the handler; its process is reaped in the background.
bool OpenFolder(const std::string& folder);

}  // namespace qm
