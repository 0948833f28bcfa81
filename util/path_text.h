#pragma once

#include <string>
#include <string_view>

namespace qm {

// Disk paths on this system use "/". Where a rule appends a separator to a disk path, call
// AddTrailingSeparator(path, kPathDelimiter).
inline constexpr char kPathDelimiter = '/';

// Appends separator unless text is empty or already ends in "\" or "/".
std::string AddTrailingSeparator(std::string_view text, char separator);

// Removes one final "\" or "/", if any.
std::string RemoveTrailingSeparator(std::string_view text);

// Appends "\" unless text is empty or already ends in "\" (a final "/" is not recognised).
// Meant for the backslash form of virtual paths; disk paths use AddTrailingSeparator.
std::string AddTrailingBackslash(std::string_view text);

// Joins a folder path and a path that may repeat the folder's end: at the longest tail of first
// that second begins with (ignoring case as LowerCaseText folds), the tail is dropped from first;
// with no such tail the two are simply concatenated.
// "C:\Temp\app\" + "app\notes.txt" -> "C:\Temp\app\notes.txt".
std::string JoinOverlapping(std::string_view first, std::string_view second);

// True for "/" and "\", the separators of paths that come from requests.
inline bool IsPathSeparator(char c) { return c == '/' || c == '\\'; }

// True when one of the segments of path (the texts between "/" or "\" separators) is exactly
// "..": such a path could climb out of the folder it is meant to stay in.
bool HasParentSegment(std::string_view path);

// Cuts fileName at its last "." and appends extension ("txt" and ".txt" both give ".txt"; an
// empty extension removes the old one). Only a "." in the last path component (after the last
// "/" or "\") counts, so a dotted folder name is never cut; a name without one is kept whole.
std::string ReplaceExtension(std::string_view fileName, std::string_view extension);

}  // namespace qm
