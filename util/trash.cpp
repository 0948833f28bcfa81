#include "util/trash.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "util/date_time.h"
#include "util/file_system.h"
#include "util/number_text.h"
#include "util/special_folders.h"

namespace qm {
namespace {

constexpr int kMaxNameTries = 1000;

std::string ParentOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The absolute path of path's entry, with its folder resolved but the entry itself (which may
// be a symbolic link) kept.
std::string AbsoluteEntry(const std::string& path) {
    char resolved[PATH_MAX];
    if (::realpath(ParentOf(path).c_str(), resolved) == nullptr) return {};
    const std::string folder = resolved;
    return (folder == "/" ? "" : folder) + "/" + NameOf(path);
}

// The highest folder above path that is still on device dev: the top of its mount.
std::string MountTopOf(const std::string& absolutePath, dev_t dev) {
    std::string current = ParentOf(absolutePath);
    while (current != "/") {
        const std::string up = ParentOf(current);
        struct stat st {};
        if (::stat(up.c_str(), &st) != 0 || st.st_dev != dev) break;
        current = up;
    }
    return current;
}

// Percent-encodes a path for the info file's Path key; "/" and unreserved characters stay.
std::string EncodePath(const std::string& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : path) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '-' ||
            c == '_' || c == '.' || c == '~') {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0x0F]);
        }
    }
    return out;
}

// A folder of ours that is not a symbolic link, made private when missing.
bool EnsurePrivateFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::getuid();
}

bool PrepareTrash(const std::string& trash) {
    return EnsurePrivateFolder(trash) && EnsurePrivateFolder(trash + "/files") && EnsurePrivateFolder(trash + "/info");
}

// The info file's name adds this to the trashed file's name, and both must fit in one folder entry.
constexpr char kInfoSuffix[] = ".trashinfo";
constexpr size_t kMaxCandidateBytes = NAME_MAX - (sizeof kInfoSuffix - 1);

// The name the item takes in the trash: its own name, with ".<attempt>" before the extension from the second
// attempt on, and the part before the extension cut (at a character's start) where the info file's name would
// not fit otherwise. The info file's Path keeps the full name.
std::string CandidateName(const std::string& name, int attempt) {
    std::string suffix;
    if (attempt > 1) {
        // Appended rather than built with "." + std::to_string(): g++ 12 at -O3 raises a false
        // -Wrestrict inside std::string's insert for that form.
        suffix.push_back('.');
        suffix += std::to_string(attempt);
    }
    const size_t dot = name.rfind('.');
    std::string stem = name;
    std::string extension;
    if (dot != std::string::npos && dot != 0 && name.size() - dot + suffix.size() < kMaxCandidateBytes) {
        stem = name.substr(0, dot);
        extension = name.substr(dot);
    }
    const size_t room = kMaxCandidateBytes - suffix.size() - extension.size();
    if (stem.size() > room) {
        size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80) --cut;
        stem.resize(cut);
    }
    return stem + suffix + extension;
}

std::string DeletionDate() {
    int year, month, day, hour, minute, second, ms;
    DecodeDateTime(Now(), year, month, day, hour, minute, second, ms);
    return IntToStrPadded(4, year) + "-" + IntToStrPadded(2, month) + "-" + IntToStrPadded(2, day) + "T" +
           IntToStrPadded(2, hour) + ":" + IntToStrPadded(2, minute) + ":" + IntToStrPadded(2, second);
}

bool WriteInfo(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return ::fsync(fd) == 0;
}

// Moves from to to unless to exists.
bool RenameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the flag: the name was reserved through the info file, so a
    // collision here is unlikely; refuse one we can see.
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0) return false;
    return ::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace

std::string HomeTrashFolder() {
    const std::string dataHome = SpecialFolderPath(kCsidlAppData);
    if (dataHome.empty()) return {};
    return (dataHome == "/" ? "" : dataHome) + "/Trash";
}

TTrashResult MoveToTrash(const std::string& path) {
    struct stat item {};
    if (path.empty() || path.back() == '/' || ::lstat(path.c_str(), &item) != 0) return TTrashResult::kFailed;
    const std::string absolute = AbsoluteEntry(path);
    if (absolute.empty()) return TTrashResult::kFailed;

    std::string trash;
    std::string infoPath = absolute;  // absolute for the home trash
    const std::string homeTrash = HomeTrashFolder();
    struct stat home {};
    if (!homeTrash.empty() && CreateFolderPath(ParentOf(homeTrash)) &&
        ::stat(ParentOf(homeTrash).c_str(), &home) == 0 && home.st_dev == item.st_dev) {
        trash = homeTrash;
    } else {
        const std::string top = MountTopOf(absolute, item.st_dev);
        trash = (top == "/" ? "" : top) + "/.Trash-" + std::to_string(::getuid());
        infoPath = absolute.substr(top == "/" ? 1 : top.size() + 1);  // relative to the mount's top
    }
    if (!PrepareTrash(trash)) return TTrashResult::kNoTrash;

    const std::string name = NameOf(absolute);
    for (int attempt = 1; attempt <= kMaxNameTries; ++attempt) {
        const std::string candidate = CandidateName(name, attempt);
        const std::string info = trash + "/info/" + candidate + ".trashinfo";
        const std::string target = trash + "/files/" + candidate;
        // Creating the info file exclusively reserves the name.
        const int fd = ::open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return TTrashResult::kFailed;
        }
        struct stat existing {};
        if (::lstat(target.c_str(), &existing) == 0) {
            ::close(fd);
            ::unlink(info.c_str());
            continue;
        }
        const std::string text =
            "[Trash Info]\nPath=" + EncodePath(infoPath) + "\nDeletionDate=" + DeletionDate() + "\n";
        const bool written = WriteInfo(fd, text);
        const bool closed = ::close(fd) == 0;
        if (!written || !closed || !RenameNoReplace(absolute, target)) {
            ::unlink(info.c_str());
            return TTrashResult::kFailed;
        }
        return TTrashResult::kTrashed;
    }
    return TTrashResult::kFailed;
}

}  // namespace qm
