#include "util/web_address.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <string>
#include <thread>

extern char** environ;

namespace qm {

bool OpenWebAddress(std::string_view address) {
    if (address.empty()) return false;
    // The address is one argument of xdg-open, never shell text, and the "http://" in front
    // keeps it from being read as an option.
    std::string url = "http://" + std::string(address);
    char program[] = "xdg-open";
    char* argv[] = {program, url.data(), nullptr};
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
