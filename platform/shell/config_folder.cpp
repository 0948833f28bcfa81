/*
 * Finds the user's configuration home through the XDG base folder helper and appends a program's
 * subfolder, creating it on request.
 */
#include "platform/shell/config_folder.h"

#include "util/file_system.h"
#include "util/special_folders.h"

namespace qm {

std::string UserConfigFolder() { return XdgBaseFolder("XDG_CONFIG_HOME", ".config"); }

std::string ProgramConfigFolder(const std::string& programName, bool create) {
    const std::string base = UserConfigFolder();
    if (base.empty()) return {};
    const std::string folder = base + "/" + programName + "/";
    if (create) CreateFolderPath(folder);
    return folder;
}

}  // namespace qm
