#pragma once

#include <string>

namespace qm {

// Maps a request path through a ";"-list of alias=folder entries (an account's virtualdir).
//
// The path begins with a separator; "/" and "\" are the same everywhere in it. The first entry whose alias equals
// the path's first segment, ignoring case, is used: its folder (with "/" added unless it ends in a separator)
// followed by the rest of the path, with every "\" of that rest written as "/". The bare root matches only an
// entry with an empty alias.
//
// Empty when no entry matches or the matching entry has no folder (it would map relative to the working folder).
// Empty too when the rest holds a ".." segment or the path holds a NUL byte: such a path could name a file outside
// the folder or be cut short by the system (it comes from a client, already URL-decoded).
std::string MapThroughVirtualDirs(const std::string& virtualdir, const std::string& path);

}  // namespace qm
