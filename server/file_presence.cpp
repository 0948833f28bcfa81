/*
 * Tells whether a path names an existing regular file, refusing empty paths and embedded NUL
 * bytes.
 */
#include "server/file_presence.h"

#include <sys/stat.h>

namespace qm {

bool IsExistingFile(const std::string& path) {
    if (path.empty() || path.find('\0') != std::string::npos) return false;
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace qm
