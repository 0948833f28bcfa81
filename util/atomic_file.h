#pragma once

#include <string>
#include <string_view>

namespace qm {

// Replaces path with bytes so that a crash leaves either the old file or the new one, never a
// mix: the bytes go to a temporary file in the same folder, are flushed to disk (fsync) and the
// temporary file is renamed over path; the folder is synced too. The new file keeps the
// permission bits of the file it replaces, or is private to the owner (0600) when there was none.
// False, with the old file intact and no temporary file left, when any step fails.
bool WriteFileAtomically(const std::string& path, std::string_view bytes);

// Reads the whole of a regular file into out. False (out untouched) when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& out);

}  // namespace qm
