/*
 * Reads a folder once and turns it into a shared, immutable TFolderScan. Each entry's name goes
 * into one of two TNameOrder collections (sub-folders or files), and its size and date go into a
 * parallel vector at the same position. Because Add's handles count up from zero in insertion
 * order, a handle also indexes that vector. InOrder then walks each collection's sorted handles
 * and pairs every name with its info. ".." is added after the read, so it is present even when the
 * folder cannot be opened.
 */
#include "html/folder_scan.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "html/name_order.h"

namespace qm {

namespace {

// A successful stat gives kKnown with the entry's size and modification time in seconds.
TEntryInfo InfoOf(const struct stat& info) { return {TEntryInfo::kKnown, info.st_size, info.st_mtime}; }

// Opening with O_DIRECTORY makes a non-folder fail at open. On success fdopendir takes over the
// descriptor and closedir releases it, so the descriptor is closed here only when fdopendir fails.
class TDirHandle {
 public:
  explicit TDirHandle(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fDir = ::fdopendir(fd);
    if (fDir == nullptr) ::close(fd);
  }
  ~TDirHandle() {
    if (fDir != nullptr) ::closedir(fDir);
  }
  TDirHandle(const TDirHandle&) = delete;
  TDirHandle& operator=(const TDirHandle&) = delete;
  DIR* Get() const { return fDir; }

 private:
  DIR* fDir = nullptr;
};

std::vector<TScannedEntry> InOrder(const TNameOrder& names, const std::vector<TEntryInfo>& infos) {
  std::vector<TScannedEntry> entries;
  entries.reserve(names.Count());
  // Sorted yields handles that are insertion indices, the same order in which infos was filled, so
  // infos[handle] belongs to this name.
  for (const uint32_t handle : names.Sorted()) entries.push_back({std::string(names.Name(handle)), infos[handle]});
  return entries;
}

}  // namespace

size_t TFolderScan::Footprint() const {
  // Vector capacities are counted rather than sizes, so reserved but unused room counts too. The
  // names' own heap storage is approximated by nameBytes.
  return sizeof(TFolderScan) + (folders.capacity() + files.capacity()) * sizeof(TScannedEntry) + nameBytes;
}

std::shared_ptr<const TFolderScan> ScanFolder(const std::string& folder) {
  TNameOrder folderNames;
  TNameOrder fileNames;
  std::vector<TEntryInfo> folderInfo;
  std::vector<TEntryInfo> fileInfo;
  auto scan = std::make_shared<TFolderScan>();

  TDirHandle dir(folder);
  if (dir.Get() != nullptr) {
    // fstatat resolves each name against the opened folder's descriptor, so no path has to be
    // rebuilt per entry.
    const int dirFd = ::dirfd(dir.Get());
    while (const dirent* found = ::readdir(dir.Get())) {
      // Names beginning with "." are hidden files, and "." and ".." themselves.
      if (found->d_name[0] == '.') continue;
      struct stat info;
      // Left at its defaults (kVanished, size -1, date 0) when stat fails below.
      TEntryInfo entry;
      bool isFolder;
      // Flags 0 follow symbolic links: a link to a folder is listed as a folder, with its target's
      // size and date.
      if (::fstatat(dirFd, found->d_name, &info, 0) == 0) {
        entry = InfoOf(info);
        isFolder = S_ISDIR(info.st_mode);
      } else {
        // A dangling link, or gone already: listed by what the folder said.
        isFolder = found->d_type == DT_DIR;
      }
      if (isFolder) {
        folderNames.Add(found->d_name);
        folderInfo.push_back(entry);
      } else {
        fileNames.Add(found->d_name);
        fileInfo.push_back(entry);
        // Only kKnown files count, so a vanished file adds nothing rather than its -1.
        if (entry.state == TEntryInfo::kKnown) scan->byteTotal += entry.size;
      }
    }
  }
  struct stat info;
  TEntryInfo parent;
  // folder ends in "/", so "/srv/music/" becomes "/srv/music/..". If that stat fails, the parent
  // keeps kVanished.
  if (::stat((folder + "..").c_str(), &info) == 0) parent = InfoOf(info);
  folderNames.Add("..");
  folderInfo.push_back(parent);

  scan->nameBytes = folderNames.NameBytes() + fileNames.NameBytes();
  scan->folders = InOrder(folderNames, folderInfo);
  scan->files = InOrder(fileNames, fileInfo);
  return scan;
}

}  // namespace qm
