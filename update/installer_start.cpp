#include "update/installer_start.h"

#include <spawn.h>
#include <sys/stat.h>

extern char** environ;

namespace qm {

bool StartInstallerProcess(const std::string& path) {
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    // Owner only: the installer sits in the program's private data folder.
    if (::chmod(path.c_str(), (info.st_mode & 07777) | S_IRWXU) != 0) return false;
    std::string program = path;
    char* arguments[] = {program.data(), nullptr};
    pid_t child = 0;
    return ::posix_spawn(&child, program.c_str(), nullptr, nullptr, arguments, environ) == 0;
}

}  // namespace qm
