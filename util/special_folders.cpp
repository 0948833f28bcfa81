/*
 * Finds folders for program data on a Unix-like system from the XDG base-directory variables,
 * falling back to the home folder. UserHomeFolder and XdgBaseFolder feed SpecialFolderPath, which
 * maps the folder numbers to paths. ProgramDataFolder builds on it and, for the server-wide
 * folder, prefers an override set at start-up or an environment variable. The override is the only
 * shared state and is read and written under a mutex.
 */
#include "util/special_folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <vector>

#include "util/file_system.h"
#include "util/path_text.h"

namespace qm {
namespace {

std::mutex gOverrideLock;
std::string gOverride;  // guarded by gOverrideLock

std::string AbsoluteEnv(const char* name) {
    const char* value = std::getenv(name);
    // An unset or relative value counts as absent, so callers fall back instead of resolving
    // against the working folder.
    if (value == nullptr || value[0] != '/') return {};
    return value;
}

std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

std::string Absolute(const std::string& path) {
    std::error_code ec;
    const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    // On error the path comes back as given. Otherwise it is made absolute against the working
    // folder, with "." and ".." resolved lexically, without following links.
    return ec ? path : absolute.lexically_normal().string();
}

}  // namespace

std::string UserHomeFolder() {
    std::string home = AbsoluteEnv("HOME");
    if (!home.empty()) return home;
    // getpwuid_r fills this caller-owned buffer, so no static storage is shared between threads. A
    // buffer too small for the entry makes the call fail and gives an empty result.
    std::vector<char> buffer(16384);
    struct passwd pw {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &pw, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && found->pw_dir[0] == '/') {
        return found->pw_dir;
    }
    return {};
}

std::string XdgBaseFolder(const char* variable, const char* underHome) {
    std::string folder = AbsoluteEnv(variable);
    if (folder.empty()) {
        const std::string home = WithoutTrailingSlash(UserHomeFolder());
        if (home.empty()) return {};
        // For a home of "/" the prefix is emptied, so the result is "/.local/share", not
        // "//.local/share".
        folder = (home == "/" ? std::string() : home) + "/" + underHome;
    }
    return WithoutTrailingSlash(folder);
}

std::string SpecialFolderPath(int csidl) {
    switch (csidl) {
        case kCsidlAppData:
        case kCsidlCommonAppData:
            return XdgBaseFolder("XDG_DATA_HOME", ".local/share");
        case kCsidlPersonal: {
            const std::string documents = AbsoluteEnv("XDG_DOCUMENTS_DIR");
            if (!documents.empty()) return WithoutTrailingSlash(documents);
            const std::string home = UserHomeFolder();
            if (home.empty()) return {};
            // "Documents" is used only when it exists as a folder; otherwise the home folder
            // itself is returned.
            const std::string candidate = AddTrailingSeparator(home, kPathDelimiter) + "Documents";
            return IsFolder(candidate) ? candidate : WithoutTrailingSlash(home);
        }
        case kCsidlDrives:
            return "/";
        default:
            return {};
    }
}

void SetDataFolderOverride(const std::string& folder) {
    std::lock_guard<std::mutex> lock(gOverrideLock);
    gOverride = folder;
}

std::string DataFolderOverride() {
    std::lock_guard<std::mutex> lock(gOverrideLock);
    return gOverride;
}

std::string ProgramDataFolder(const std::string& programName, const std::string& subFolder, bool perUser, bool create) {
    std::string folder;
    if (!perUser) {
        folder = DataFolderOverride();
        if (folder.empty()) {
            const char* env = std::getenv("QUILLMOOR_DATA_DIR");
            if (env != nullptr) folder = env;
        }
        // A relative override or variable is resolved against the working folder at the time of
        // this call.
        if (!folder.empty()) folder = WithoutTrailingSlash(Absolute(folder));
    }
    if (folder.empty()) {
        folder = SpecialFolderPath(perUser ? kCsidlAppData : kCsidlCommonAppData);
        // Per-user data with no data home falls back to the documents folder; the server-wide
        // folder has no such fallback.
        if (folder.empty() && perUser) folder = SpecialFolderPath(kCsidlPersonal);
        // Without a home there is no sensible place; a relative path would land in the working folder.
        if (folder.empty()) return {};
        if (!subFolder.empty()) folder = AddTrailingSeparator(folder, kPathDelimiter) + subFolder;
        if (!programName.empty()) {
            // Example: programName "/opt/q/server.bin" with subFolder "logs" gives "<data
            // home>/logs/server". The name is taken after the last separator, and ReplaceExtension
            // with an empty extension drops ".bin".
            const size_t slash = programName.find_last_of("/\\");
            const std::string name =
                ReplaceExtension(slash == std::string::npos ? programName : programName.substr(slash + 1), "");
            if (!name.empty()) folder = AddTrailingSeparator(folder, kPathDelimiter) + name;
        }
        folder = WithoutTrailingSlash(folder);
    }
    // This also creates an override folder and all its missing parents. The path is returned
    // whatever CreateFolderPath reports.
    if (create && !IsFolder(folder)) CreateFolderPath(folder);
    return folder;
}

}  // namespace qm
