/*
 * Opens a file or address with the desktop's default handler through xdg-open and reaps the child
 * process in the background.
 */
#include "util/desktop_handler.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <thread>

extern char** environ;

namespace qm {

bool StartDesktopHandler(std::string argument) {
    char program[] = "xdg-open";
    char* argv[] = {program, argument.data(), nullptr};
    pid_t pid = 0;
    // posix_spawnp searches PATH and uses no shell, so the argument reaches xdg-open unchanged.
    if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) return false;
    // The detached thread waits on the child so it does not remain a zombie.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

}  // namespace qm
