/*
 * Keeps one received file under a hidden random name beside its target until Commit renames it
 * over the target. Discard closes and unlinks whatever is still open or named, and it runs before
 * each Create and from the destructor. fPath is cleared only after a successful rename, so a file
 * that failed or was never committed is removed.
 */
#include "server/upload_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "util/path_text.h"
#include "util/random_text.h"

namespace qm {

namespace {

// Attempts at a free temporary name before giving up.
constexpr int kNameAttempts = 16;

}  // namespace

TUploadFile::~TUploadFile() { Discard(); }

bool TUploadFile::Create(const std::string& folder) {
    Discard();
    const std::string base = AddTrailingSeparator(folder, kPathDelimiter);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        // Hidden, and never a name a browser could pick for itself: the
        // received name is only ever given by Commit.
        std::string path = base + ".~upload-" + RandomText(8, 8) + ".part";
        int fd;
        do {
            // O_EXCL makes open fail with EEXIST when the random name is taken, so an existing
            // file is never reused, and O_NOFOLLOW keeps a symbolic link at that name from being
            // followed; interrupted opens are retried.
            fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        } while (fd < 0 && errno == EINTR);
        if (fd >= 0) {
            fFd = fd;
            fPath = std::move(path);
            fWritten = 0;
            return true;
        }
        // Only a name clash tries another name; any other error ends the attempt at once.
        if (errno != EEXIST) return false;
    }
    return false;
}

bool TUploadFile::Write(const char* data, size_t count) {
    if (fFd < 0) return false;
    while (count > 0) {
        const ssize_t n = ::write(fFd, data, count);
        if (n < 0 && errno == EINTR) continue;
        // A write of zero bytes counts as failure, so the loop cannot spin without progress.
        if (n <= 0) return false;
        data += n;
        count -= static_cast<size_t>(n);
        fWritten += n;
    }
    return true;
}

int64_t TUploadFile::SizeOnDisk() const {
    struct stat info {};
    if (fFd < 0 || ::fstat(fFd, &info) != 0) return -1;
    return static_cast<int64_t>(info.st_size);
}

bool TUploadFile::Commit(const std::string& target) {
    if (fFd < 0) return false;
    // fFd is reset before the rename so the Discard below cannot close it a second time; a failed
    // close counts as failure too.
    const bool closed = ::close(fFd) == 0;
    fFd = -1;
    if (!closed || ::rename(fPath.c_str(), target.c_str()) != 0) {
        Discard();
        return false;
    }
    // Clearing the path keeps Discard and the destructor from unlinking the file that now sits at
    // target.
    fPath.clear();
    return true;
}

void TUploadFile::Discard() {
    if (fFd >= 0) ::close(fFd);
    fFd = -1;
    if (!fPath.empty()) ::unlink(fPath.c_str());
    fPath.clear();
    fWritten = 0;
}

}  // namespace qm
