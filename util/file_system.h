#pragma once

#include <cstdint>
#include <string>

#include "util/date_time.h"

namespace qm {

// True when path names a folder (symbolic links followed).
bool IsFolder(const std::string& path);

// True when path names an existing regular file (symbolic links followed): a folder, a device or
// a socket does not count. False for an empty path and for one holding a NUL byte, which the
// system would cut short and so take for another file.
bool IsRegularFile(const std::string& path);

// True when the file at path opens and its first byte (if any) reads: a file owned by another
// user, or one whose reads fail, gives false, as does a missing one.
bool CanReadFile(const std::string& path);

// Paths have no length prefix on this system: returns path unchanged.
std::string AddLongPathPrefix(const std::string& path);

// Creates path and every missing parent. True when a folder stands at path afterwards; an empty
// path gives true. A file (or anything but a folder) in the way of any component is a failure.
// Stops at the first folder that cannot be made, leaving those already made in place.
bool CreateFolderPath(const std::string& path);

// Size in bytes of the file at path, 0 for a folder, -1 when nothing is there.
int64_t FileSizeOf(const std::string& path);

// Local date-time of the last write, 0 when nothing is there.
TDateTime FileDateOf(const std::string& path);

// Sets only the last-write time (the access time stays). False when path does not exist.
bool SetFileDate(const std::string& path, TDateTime localTime);

// The version compiled into this program (QUILLMOOR_VERSION, "major.minor.release[.build]")
// when fileName names this program's executable; false, outputs untouched, for any other file.
bool FileVersionOf(const std::string& fileName, uint16_t& major, uint16_t& minor, uint16_t& release, uint16_t& build);

// Creates a new, empty file "~<unique>.tmp" in $TMPDIR (else /tmp), private to the owner, and
// returns its full name; the file stays. Empty when it cannot be made.
std::string MakeTempFile();

}  // namespace qm
