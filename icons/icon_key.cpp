/*
 * Derives the icon cache key from the last part of a path.
 */
#include "icons/icon_key.h"

#include "util/text_search.h"

namespace qm {

std::string IconKeyFor(const std::string& path) {
    const size_t slash = path.rfind('/');
    const std::string name = LowerAsciiText(slash == std::string::npos ? path : path.substr(slash + 1));
    const size_t dot = name.rfind('.');
    // Example: "/a/ReadMe.TXT" gives ".txt", "/a/Setup.EXE" gives "setup.exe", "/a/.bashrc" gives
    // ".bashrc", and "x.tar.gz" gives ".gz".
    if (dot == std::string::npos) return {};
    const std::string extension = name.substr(dot);
    if (extension == ".exe" || extension == ".ico") return name;
    return extension;
}

}  // namespace qm
