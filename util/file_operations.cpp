/*
 * Copies, moves and deletes files and folders using std::filesystem and POSIX calls. CopyFolder
 * and MoveFiles first refuse a target that lies inside the source folder (IsInside), then recurse
 * through CopyTree or MoveTree. MoveTree tries a single rename and falls back to merging or
 * copy-and-remove. DeleteFiles tries MoveToTrash when asked and unlinks outright only when there
 * is no trash. Entries are examined with symlink_status, so links are handled as links and not
 * followed.
 */
#include "util/file_operations.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "util/file_system.h"
#include "util/trash.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

// "name (2).ext", "name (3).ext", ... the first that is free in folder.
fs::path FreeName(const fs::path& wanted) {
    // The name splits at its last dot, so "a.tar.gz" gives "a.tar (2).gz".
    const std::string stem = wanted.stem().string();
    const std::string extension = wanted.extension().string();
    for (int n = 2;; ++n) {
        fs::path candidate = wanted.parent_path() / (stem + " (" + std::to_string(n) + ")" + extension);
        std::error_code ec;
        // symlink_status makes a dangling link count as taken; n counts up until a name is free.
        if (!fs::exists(fs::symlink_status(candidate, ec))) return candidate;
    }
}

bool CopyTree(const fs::path& source, const fs::path& target, bool renameOnCollision) {
    std::error_code ec;
    const fs::file_status targetStatus = fs::symlink_status(target, ec);
    if (fs::exists(targetStatus) && !fs::is_directory(targetStatus)) return false;
    // create_directory with source as its second argument copies the source folder's attributes to
    // the new folder. A non-folder standing at target fails the copy.
    if (!fs::exists(targetStatus) && !fs::create_directory(target, source, ec)) return false;
    bool ok = true;
    fs::directory_iterator it(source, ec);
    if (ec) return false;
    for (const fs::directory_entry& entry : it) {
        const fs::file_status status = entry.symlink_status(ec);
        if (ec) return false;
        fs::path destination = target / entry.path().filename();
        const fs::file_status destinationStatus = fs::symlink_status(destination, ec);
        // Subfolders recurse even when a folder of that name already exists, merging into it. A
        // failure below marks the result false, but the remaining entries are still copied.
        if (fs::is_directory(status)) {
            ok = CopyTree(entry.path(), destination, renameOnCollision) && ok;
            continue;
        }
        if (fs::exists(destinationStatus)) {
            if (renameOnCollision) {
                destination = FreeName(destination);
            } else if (fs::is_directory(destinationStatus) || !fs::remove(destination, ec)) {
                ok = false;
                continue;
            }
        }
        if (fs::is_symlink(status)) {
            fs::copy_symlink(entry.path(), destination, ec);
        } else if (fs::is_regular_file(status)) {
            fs::copy_file(entry.path(), destination, fs::copy_options::none, ec);
        } else {
            continue;  // devices, sockets and pipes are not copied
        }
        if (ec) ok = false;
    }
    return ok;
}

bool IsInside(const fs::path& inner, const fs::path& outer) {
    std::error_code ec;
    // weakly_canonical resolves links and ".." in the part of the path that exists, so "x/a/../b"
    // compares as "x/b".
    const fs::path a = fs::weakly_canonical(inner, ec);
    if (ec) return false;
    const fs::path b = fs::weakly_canonical(outer, ec);
    if (ec) return false;
    auto [end, unused] = std::mismatch(b.begin(), b.end(), a.begin(), a.end());
    (void)unused;
    // The comparison is component by component: "/x/a" contains "/x/a/b" but not "/x/ab". Equal
    // paths also count as inside.
    return end == b.end();
}

bool MoveTree(const fs::path& source, const fs::path& target) {
    std::error_code ec;
    // On one file system, a single rename moves the whole tree and replaces an existing target
    // file.
    fs::rename(source, target, ec);
    if (!ec) return true;
    const fs::file_status sourceStatus = fs::symlink_status(source, ec);
    const fs::file_status targetStatus = fs::symlink_status(target, ec);
    if (fs::is_directory(sourceStatus) && fs::is_directory(targetStatus)) {
        // Merge into the existing folder, entry by entry.
        bool ok = true;
        fs::directory_iterator it(source, ec);
        if (ec) return false;
        for (const fs::directory_entry& entry : it) ok = MoveTree(entry.path(), target / entry.path().filename()) && ok;
        // fs::remove refuses a folder that is not empty, so the source folder stays whenever any
        // entry failed to move.
        return ok && fs::remove(source, ec);
    }
    if (fs::is_directory(sourceStatus)) {
        // Another file system: copy, then remove the original only when the copy is whole.
        if (fs::exists(targetStatus) || !CopyTree(source, target, false)) return false;
        fs::remove_all(source, ec);
        return !ec;
    }
    // A file never replaces a folder.
    if (fs::is_directory(targetStatus)) return false;
    if (fs::is_symlink(sourceStatus)) {
        if (fs::exists(targetStatus)) fs::remove(target, ec);
        fs::copy_symlink(source, target, ec);
    } else {
        fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
    }
    // The source is removed only after the link or file was recreated at the target.
    if (ec) return false;
    return fs::remove(source, ec);
}

}  // namespace

bool CopyFolder(const std::string& source, const std::string& target, bool /*showProgress*/, bool /*confirm*/,
                bool /*allowUndo*/, bool renameOnCollision) {
    if (!IsFolder(source) || target.empty()) return false;
    // A copy into its own source would never end.
    if (IsInside(target, source)) return false;
    return CopyTree(source, target, renameOnCollision);
}

bool MoveFiles(const std::string& source, const std::string& target, bool /*showProgress*/, bool /*confirm*/,
               bool /*allowUndo*/) {
    struct stat st {};
    if (source.empty() || target.empty() || ::lstat(source.c_str(), &st) != 0) return false;
    // Only a folder can contain the target, so only a folder is checked.
    if (S_ISDIR(st.st_mode) && IsInside(target, source)) return false;
    return MoveTree(source, target);
}

bool DeleteFiles(const std::string& name, bool /*showProgress*/, bool /*confirm*/, bool toRecycleBin) {
    struct stat st {};
    // lstat makes a link to a folder count as a file, so the link itself is deleted.
    if (name.empty() || ::lstat(name.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    if (toRecycleBin) {
        switch (MoveToTrash(name)) {
            case TTrashResult::kTrashed:
                return true;
            case TTrashResult::kFailed:
                return false;
            case TTrashResult::kNoTrash:
                break;  // no trash on this volume: delete outright
        }
    }
    return ::unlink(name.c_str()) == 0;
}

}  // namespace qm
