#pragma once

#include <string>

namespace qm {

// The data folder for dataDir (--data-dir; may be relative), else
// $QUILLMOOR_DATA_DIR, else the user's data home + "Quillmoor": an absolute
// path without a final "/", created when missing. Empty when it cannot be
// found or made.
std::string ResolveDataFolder(const std::string& dataDir);

}  // namespace qm
