/*
 * Small string helpers for slash-separated URL paths and their backslash-separated relative forms;
 * each returns a new string and leaves its input untouched.
 */
#include "util/url_path.h"

namespace qm {

std::string CollapseBackslashes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // A backslash is dropped when the output already ends in one, so "\\\a" becomes "\a".
        if (c == '\\' && !out.empty() && out.back() == '\\') continue;
        out.push_back(c);
    }
    return out;
}

std::string AddTrailingSlash(std::string_view text) {
    std::string out(text);
    if (out.empty() || out.back() != '/') out.push_back('/');
    return out;
}

std::string RemoveTrailingSlash(std::string_view text) {
    if (!text.empty() && text.back() == '/') text.remove_suffix(1);
    return std::string(text);
}

std::string UrlPathToRelative(std::string_view urlPath) {
    std::string out(urlPath);
    for (char& c : out) {
        if (c == '/') c = '\\';
    }
    if (!out.empty() && out.front() == '\\') out.erase(0, 1);
    return out;
}

std::string ParentUrlPath(std::string_view urlPath) {
    const size_t slash = urlPath.rfind('/');
    // Only a "/" at position 2 or later (index 1 or later) names a parent below the root.
    if (slash == std::string_view::npos || slash < 1) return "/";
    return std::string(urlPath.substr(0, slash));
}

}  // namespace qm
