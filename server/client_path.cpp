/*
 * Copies the request text, turning each backslash into a forward slash.
 */
#include "server/client_path.h"

namespace qm {

std::string ClientDiskPath(std::string_view text) {
    std::string path(text);
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

}  // namespace qm
