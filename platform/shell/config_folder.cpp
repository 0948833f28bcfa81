#include "platform/shell/config_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "util/file_system.h"

namespace qm {
namespace {

std::string AbsoluteEnv(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || value[0] != '/') return {};
    return value;
}

std::string HomeFolder() {
    std::string home = AbsoluteEnv("HOME");
    if (!home.empty()) return home;
    std::vector<char> buffer(16384);
    struct passwd pw {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &pw, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && found->pw_dir[0] == '/') {
        return found->pw_dir;
    }
    return {};
}

std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

std::string UserConfigFolder() {
    // XDG Base Directory: a relative value is invalid and must be ignored.
    std::string folder = AbsoluteEnv("XDG_CONFIG_HOME");
    if (folder.empty()) {
        const std::string home = WithoutTrailingSlash(HomeFolder());
        if (home.empty()) return {};
        folder = (home == "/" ? std::string() : home) + "/.config";
    }
    return WithoutTrailingSlash(folder);
}

std::string ProgramConfigFolder(const std::string& programName, bool create) {
    const std::string base = UserConfigFolder();
    if (base.empty()) return {};
    const std::string folder = base + "/" + programName + "/";
    if (create) CreateFolderPath(folder);
    return folder;
}

}  // namespace qm
