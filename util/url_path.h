#pragma once

#include <string>
#include <string_view>

namespace qm {

// Every run of backslashes becomes one (also at the start of a network path).
std::string CollapseBackslashes(std::string_view text);

// "" -> "/"; otherwise "/" is appended unless text already ends in "/".
std::string AddTrailingSlash(std::string_view text);

// Removes one final "/", if any ("/" -> "").
std::string RemoveTrailingSlash(std::string_view text);

// Every "/" becomes "\" and one leading "\" is dropped: "/music/a.mp3" -> "music\a.mp3".
std::string UrlPathToRelative(std::string_view urlPath);

// The text before the last "/" at position 2 or later, else "/": "/a/b" -> "/a", "/a" -> "/".
// Callers remove a trailing "/" first.
std::string ParentUrlPath(std::string_view urlPath);

}  // namespace qm
