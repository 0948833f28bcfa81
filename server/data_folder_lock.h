#pragma once

#include <string>

namespace qm {

// An exclusive lock on a data folder, held from Acquire until Release or
// destruction (or the process's end). A running program holds it for its
// whole run, so a second program or an account command cannot change files
// that the running one would overwrite at its next save. The lock is an
// advisory flock on the file kDataFolderLockName inside the folder; the
// system drops it with the process, so a crash leaves no stale lock.
class TDataFolderLock {
public:
    TDataFolderLock() = default;
    ~TDataFolderLock();
    TDataFolderLock(const TDataFolderLock&) = delete;
    TDataFolderLock& operator=(const TDataFolderLock&) = delete;

    // False when another process (or another lock object) holds the folder,
    // or the lock file cannot be made; error then tells why.
    bool Acquire(const std::string& folder, std::string& error);
    void Release();
    bool Held() const { return fFd >= 0; }

private:
    int fFd = -1;
};

inline constexpr const char* kDataFolderLockName = "quillmoor.lock";

}  // namespace qm
