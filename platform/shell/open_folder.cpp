#include "platform/shell/open_folder.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <filesystem>
#include <thread>

#include "util/file_system.h"

extern char** environ;

namespace qm {

bool OpenFolder(const std::string& folder) {
    if (folder.empty() || !IsFolder(folder)) return false;
    // An absolute path never begins with "-", so xdg-open cannot take it for
    // an option.
    std::error_code ec;
    std::string path = std::filesystem::absolute(folder, ec).string();
    if (ec || path.empty()) return false;
    char program[] = "xdg-open";
    char* argv[] = {program, path.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) return false;
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

}  // namespace qm
