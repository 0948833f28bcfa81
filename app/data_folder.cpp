/*
 * Makes --data-dir absolute and lets ProgramDataFolder choose or create the folder, with it as an
 * override for that one call.
 */
#include "app/data_folder.h"

#include <filesystem>
#include <system_error>

#include "util/file_system.h"
#include "util/special_folders.h"

namespace qm {

std::string ResolveDataFolder(const std::string& dataDir) {
    std::string folder = dataDir;
    if (!folder.empty()) {
        std::error_code error;
        // Relative paths are taken from the working directory; lexically_normal keeps a trailing
        // "/", which the loop trims except for a lone "/".
        folder = std::filesystem::absolute(folder, error).lexically_normal().string();
        if (error) return {};
        while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    }
    SetDataFolderOverride(folder);
    folder = ProgramDataFolder("Quillmoor", "", false, true);
    SetDataFolderOverride("");
    return !folder.empty() && IsFolder(folder) ? folder : std::string();
}

}  // namespace qm
