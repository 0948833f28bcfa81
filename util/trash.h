#pragma once

#include <string>

namespace qm {

// Outcome of moving a file to the freedesktop.org trash.
enum class TTrashResult {
    kTrashed,  // moved into a trash folder, with its .trashinfo file
    kNoTrash,  // no trash folder exists or can be made for this file's volume
    kFailed,   // a trash exists but the file could not be moved there; nothing changed
};

// Moves the file (or symbolic link) path into the trash of its volume: the home trash
// ${XDG_DATA_HOME:-$HOME/.local/share}/Trash when it is on the same volume, else
// $topdir/.Trash-$uid at the top of its own mount. Writes info/<name>.trashinfo (the original
// path, percent-encoded, absolute for the home trash and relative to topdir otherwise, and the
// local deletion time) and moves the file to files/<name>, picking a free name on collision.
TTrashResult MoveToTrash(const std::string& path);

// The home trash folder ${XDG_DATA_HOME:-$HOME/.local/share}/Trash (not created); empty when the
// home cannot be found.
std::string HomeTrashFolder();

}  // namespace qm
