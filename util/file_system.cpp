/*
 * File-system queries and small helpers over POSIX calls. They cover type checks via stat,
 * folder-path creation, size and modification date (read and set as TDateTime), and a version
 * lookup for the program's own executable. They also create a unique temporary file. Dates pass
 * through the local-time conversions of util/date_time and follow the process time zone.
 */
#include "util/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace qm {

bool CanReadFile(const std::string& path) {
    // A real one-byte read proves read permission beyond what open shows; an empty file (read
    // returns 0) still counts as readable. O_NONBLOCK keeps a FIFO from blocking.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    char byte;
    const ssize_t got = ::read(fd, &byte, 1);
    ::close(fd);
    return got >= 0;
}

bool IsFolder(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRegularFile(const std::string& path) {
    struct stat st {};
    // An embedded NUL would cut the name at c_str and test a different path, so it is refused.
    return !path.empty() && path.find('\0') == std::string::npos && ::stat(path.c_str(), &st) == 0 &&
           S_ISREG(st.st_mode);
}

// The path is returned unchanged.
std::string AddLongPathPrefix(const std::string& path) { return path; }

bool CreateFolderPath(const std::string& path) {
    if (path.empty()) return true;
    std::string target = path;
    // For example, "a/b/" becomes "a/b", while "/" stays as it is.
    if (target.size() > 1 && target.back() == '/') target.pop_back();
    if (IsFolder(target)) return true;
    // From the outermost component inward; existing folders are passed, anything else
    // standing where a folder belongs ends the walk.
    size_t from = target.front() == '/' ? 1 : 0;
    for (;;) {
        const size_t slash = target.find('/', from);
        const std::string part = target.substr(0, slash);
        const bool emptyComponent = slash == from;  // "a//b"
        if (!emptyComponent && !IsFolder(part)) {
            // For example, "a/b/c" tries "a", then "a/b", then "a/b/c". EEXIST followed by a
            // successful IsFolder accepts a folder made by someone else meanwhile.
            if (::mkdir(part.c_str(), 0777) != 0 && !(errno == EEXIST && IsFolder(part))) return false;
        }
        if (slash == std::string::npos) break;
        from = slash + 1;
    }
    // The final check confirms that the whole path is now a folder.
    return IsFolder(target);
}

int64_t FileSizeOf(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return -1;
    // A folder reports 0 and a missing path -1, so the two stay apart.
    if (S_ISDIR(st.st_mode)) return 0;
    return static_cast<int64_t>(st.st_size);
}

TDateTime FileDateOf(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return 0;
    // The modification time keeps its nanoseconds, cast to the system clock's resolution before
    // conversion to local time.
    const auto tp =
        std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec)));
    return DateTimeFromTimePoint(tp);
}

bool SetFileDate(const std::string& path, TDateTime localTime) {
    if (path.empty() || !std::isfinite(localTime)) return false;
    const auto tp = TimePointFromDateTime(localTime);
    const auto sinceEpoch = tp.time_since_epoch();
    // floor keeps the nanosecond part non-negative for dates before 1970.
    const auto seconds = std::chrono::floor<std::chrono::seconds>(sinceEpoch);
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(sinceEpoch - seconds);
    struct timespec times[2];
    times[0].tv_sec = 0;
    // UTIME_OMIT leaves the access time as it is, so only the modification time changes.
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = static_cast<time_t>(seconds.count());
    times[1].tv_nsec = static_cast<long>(nanos.count());
    return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

bool FileVersionOf(const std::string& fileName, uint16_t& major, uint16_t& minor, uint16_t& release, uint16_t& build) {
#ifndef QUILLMOOR_VERSION
    (void)fileName, (void)major, (void)minor, (void)release, (void)build;
    return false;
#else
    struct stat self {};
    struct stat other {};
    if (fileName.empty() || ::stat("/proc/self/exe", &self) != 0 || ::stat(fileName.c_str(), &other) != 0) {
        return false;
    }
    // A version is given only for the running program's own file, matched by device and inode.
    if (self.st_dev != other.st_dev || self.st_ino != other.st_ino) return false;
    uint16_t parts[4] = {0, 0, 0, 0};
    const std::string version = QUILLMOOR_VERSION;
    size_t at = 0;
    for (int i = 0; i < 4 && at < version.size(); ++i) {
        size_t end = version.find('.', at);
        if (end == std::string::npos) end = version.size();
        if (end == at || end - at > 5) return false;
        unsigned long value = 0;
        for (size_t k = at; k < end; ++k) {
            if (version[k] < '0' || version[k] > '9') return false;
            value = value * 10 + static_cast<unsigned long>(version[k] - '0');
        }
        if (value > 0xFFFF) return false;
        parts[i] = static_cast<uint16_t>(value);
        at = end + 1;
    }
    major = parts[0];
    minor = parts[1];
    release = parts[2];
    build = parts[3];
    return true;
#endif
}

std::string MakeTempFile() {
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = (tmp != nullptr && tmp[0] != '\0' && IsFolder(tmp)) ? tmp : "/tmp";
    if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    std::string name = folder + "/~XXXXXX.tmp";
    // The suffix length 4 keeps ".tmp" after the six X's. The file is created, closed and its name
    // returned; failure returns an empty string.
    const int fd = ::mkostemps(name.data(), 4, O_CLOEXEC);
    if (fd < 0) return {};
    ::close(fd);
    return name;
}

}  // namespace qm
