#include "platform/shell/open_folder.h"

#include <filesystem>
#include <utility>

#include "util/desktop_handler.h"
#include "util/file_system.h"

namespace qm {

bool OpenFolder(const std::string& folder) {
    if (folder.empty() || !IsFolder(folder)) return false;
    // An absolute path never begins with "-", so xdg-open cannot take it for
    // an option.
    std::error_code ec;
    std::string path = std::filesystem::absolute(folder, ec).string();
    if (ec || path.empty()) return false;
    return StartDesktopHandler(std::move(path));
}

}  // namespace qm
