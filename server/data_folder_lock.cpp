#include "server/data_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "util/path_text.h"

namespace qm {

TDataFolderLock::~TDataFolderLock() { Release(); }

bool TDataFolderLock::Acquire(const std::string& folder, std::string& error) {
    Release();
    const std::string name = AddTrailingSeparator(folder, kPathDelimiter) + kDataFolderLockName;
    int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot open " + name + ": " + std::strerror(errno);
        return false;
    }
    // Each open file description has its own flock, so a second lock object
    // in the same process is refused too.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int code = errno;
        ::close(fd);
        error = code == EWOULDBLOCK ? "the data folder " + folder + " is in use by a running Quillmoor"
                                    : "cannot lock " + name + ": " + std::strerror(code);
        return false;
    }
    fFd = fd;
    return true;
}

void TDataFolderLock::Release() {
    if (fFd < 0) return;
    ::close(fFd);  // closing drops the flock
    fFd = -1;
}

}  // namespace qm
