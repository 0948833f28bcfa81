#include "accounts/virtual_path.h"

#include <string_view>

#include "util/path_text.h"
#include "util/text_list.h"
#include "util/text_search.h"

namespace qm {

std::string MapThroughVirtualDirs(const std::string& virtualdir, const std::string& path) {
    // The path comes from a client: a NUL would end the name early at the system call.
    if (path.empty() || path.find('\0') != std::string::npos) return {};
    for (const std::string& entry : TextToList(virtualdir)) {
        const size_t eq = entry.find('=');
        const std::string_view alias = std::string_view(entry).substr(0, eq);
        const std::string_view folder =
            eq == std::string::npos ? std::string_view() : std::string_view(entry).substr(eq + 1);
        const size_t len = alias.size();
        if (path.size() < len + 1) continue;
        if (path.size() > len + 1 && !IsPathSeparator(path[len + 1])) continue;
        if (LowerCaseText(std::string_view(path).substr(1, len)) != LowerCaseText(alias)) continue;

        // An entry without a folder would map onto a path relative to the working folder: it maps nothing.
        if (folder.empty()) return {};
        const std::string_view rest = path.size() > len + 2 ? std::string_view(path).substr(len + 2) : "";
        if (HasParentSegment(rest)) return {};
        std::string result = AddTrailingSeparator(folder, kPathDelimiter);
        for (char c : rest) result += c == '\\' ? '/' : c;
        return result;
    }
    return {};
}

}  // namespace qm
