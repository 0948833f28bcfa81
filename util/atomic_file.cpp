/*
 * Writes files so that a crash leaves either the old content or the new, and reads regular files
 * whole. WriteFileAtomically builds a hidden temporary name in the target's folder using FolderOf
 * and fills the file through WriteAll. It then syncs the file, renames it over the target and
 * syncs the folder. ReadWholeFile reads in 64 KiB chunks until end of file.
 */
#include "util/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace qm {
namespace {

// A write may accept fewer bytes than asked, so the loop drops what was written and goes on,
// retrying after an interruption by a signal (EINTR).
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// For example, "a.txt" gives ".", "/a.txt" gives "/" and "x/y/a.txt" gives "x/y".
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace

bool WriteFileAtomically(const std::string& path, std::string_view bytes) {
    if (path.empty() || path.back() == '/') return false;
    mode_t mode = 0600;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return false;
        // The mask 07777 keeps the setuid, setgid and sticky bits as well as the permission bits.
        mode = st.st_mode & 07777;
    }
    const std::string folder = FolderOf(path);
    const size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.size() > 200) name.resize(200);  // room for the suffix within NAME_MAX
    // For example, "notes/a.txt" becomes "notes/.a.txt.tmp-XXXXXX", and mkostemp replaces the six
    // X's. The root folder is special-cased to avoid "//".
    std::string temp = (folder == "/" ? "" : folder) + "/." + name + ".tmp-XXXXXX";
    if (slash == std::string::npos) temp = "." + name + ".tmp-XXXXXX";

    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
    // The file is closed even when an earlier step failed. A failing close also counts as failure,
    // since it can report a deferred write error.
    ok = (::close(fd) == 0) && ok;
    if (ok) ok = ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // The rename itself reaches the disk only with the folder's entry.
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

bool ReadWholeFile(const std::string& path, std::string& out) {
    // O_NONBLOCK keeps open from hanging on a FIFO, which the S_ISREG check then refuses.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    std::string data;
    // st_size is only a size hint: the loop reads until read returns 0, so a file that grows or
    // shrinks meanwhile is still read whole.
    data.reserve(static_cast<size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        data.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    out = std::move(data);
    return true;
}

}  // namespace qm
