#pragma once

#include <string>

namespace qm {

// The options showProgress, confirm and allowUndo exist for callers written against a desktop
// shell; nothing is ever shown or asked here, and they change nothing.

// Copies the folder source recursively to target: target is created when missing, and when it
// exists the copy merges into it, replacing files of the same name, or, with renameOnCollision,
// giving the copied file a free name ("name (2).ext"). Symbolic links are copied as links.
// False when source is not a folder or anything fails to copy.
bool CopyFolder(const std::string& source, const std::string& target, bool showProgress, bool confirm, bool allowUndo,
                bool renameOnCollision);

// Moves the file or folder source to target (a rename, or copy and delete across file systems).
// An existing target file is replaced; a folder moved onto an existing folder merges into it.
// False when source does not exist or the move fails.
bool MoveFiles(const std::string& source, const std::string& target, bool showProgress, bool confirm, bool allowUndo);

// Deletes the file name (never a folder; a symbolic link is removed, not its target). With
// toRecycleBin it goes to the trash (see util/trash.h), and is removed outright only where no
// trash can exist. False, deleting nothing, for a folder or a missing name.
bool DeleteFiles(const std::string& name, bool showProgress, bool confirm, bool toRecycleBin);

}  // namespace qm
