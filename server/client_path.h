#pragma once

#include <string>
#include <string_view>

namespace qm {

// A disk path taken from a request (a form field or an address), with every
// "\" turned into "/". Requests treat both as separators, and the confinement
// test (IsInsideVirtualDirs) does too; on this system only "/" separates on
// disk, so without this "/srv/share\x" would pass as a path inside /srv/share
// and yet name the entry "share\x" of /srv.
std::string ClientDiskPath(std::string_view text);

}  // namespace qm
