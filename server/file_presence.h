#pragma once

#include <string>

namespace qm {

// True when path names an existing regular file (symbolic links followed); a
// folder, a device or a socket does not count, so a request path can never
// make the server read from one as if it were a file.
bool IsExistingFile(const std::string& path);

}  // namespace qm
