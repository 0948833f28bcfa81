#pragma once

#include <string>

namespace qm {

// The icon cache's key for a file path: the name's extension from its last
// ".", dot included, with A-Z lowered; for ".exe" and ".ico" files, whose
// picture may differ from file to file, the whole lowered file name instead.
// A name without a "." has the empty key, shared by all such files.
std::string IconKeyFor(const std::string& path);

}  // namespace qm
