/*
 * Helpers for path text that treat both "/" and "\" as separators and never touch the file system.
 * Each works on a copy and returns a new string. Case-insensitive matching goes through
 * LowerCaseText, whose length-keeping folding lets positions in folded text index the original.
 */
#include "util/path_text.h"

#include "util/text_search.h"

namespace qm {
namespace {

bool EndsInSeparator(std::string_view text) { return !text.empty() && (text.back() == '\\' || text.back() == '/'); }

}  // namespace

std::string AddTrailingSeparator(std::string_view text, char separator) {
    std::string out(text);
    // Empty text stays empty, so it does not become a lone separator.
    if (!out.empty() && !EndsInSeparator(out)) out.push_back(separator);
    return out;
}

std::string RemoveTrailingSeparator(std::string_view text) {
    // Only one separator goes: "a//" becomes "a/".
    if (EndsInSeparator(text)) text.remove_suffix(1);
    return std::string(text);
}

std::string AddTrailingBackslash(std::string_view text) {
    std::string out(text);
    if (!out.empty() && out.back() != '\\') out.push_back('\\');
    return out;
}

std::string JoinOverlapping(std::string_view first, std::string_view second) {
    const std::string lowerFirst = LowerCaseText(first);
    const std::string lowerSecond = LowerCaseText(second);
    const std::string_view a(lowerFirst);
    // i runs from 0, so the longest tail is tried first and the first hit is the longest overlap.
    // The empty tail is never tried. For "C:\Temp\app\" and "app\notes.txt" the hit is at i 8,
    // where "app\" starts.
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::string_view(lowerSecond).starts_with(a.substr(i))) {
            // i was found in lowerFirst but cuts first; folding keeps byte lengths, so the cut
            // falls at the same place.
            return std::string(first.substr(0, i)) + std::string(second);
        }
    }
    return std::string(first) + std::string(second);
}

std::string ReplaceExtension(std::string_view fileName, std::string_view extension) {
    const size_t lastSeparator = fileName.find_last_of("/\\");
    const size_t nameStart = lastSeparator == std::string_view::npos ? 0 : lastSeparator + 1;
    const size_t dot = fileName.rfind('.');
    std::string out(fileName);
    // A dot before nameStart lies in a folder name, so "dir.v2/readme" keeps "readme" whole and
    // only gains the new extension.
    if (dot != std::string_view::npos && dot >= nameStart) out.resize(dot);
    if (!extension.empty()) {
        if (extension.front() != '.') out.push_back('.');
        out.append(extension);
    }
    return out;
}

bool HasParentSegment(std::string_view path) {
    size_t start = 0;
    // The <= test still checks the segment after a final separator, even when it is empty. For
    // "a/../b" the segments are "a", ".." and "b", and the second returns true.
    while (start <= path.size()) {
        size_t end = start;
        while (end < path.size() && !IsPathSeparator(path[end])) ++end;
        if (path.substr(start, end - start) == "..") return true;
        start = end + 1;
    }
    return false;
}

}  // namespace qm
