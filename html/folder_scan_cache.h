#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "html/folder_scan.h"

namespace qm {

// Recent folder scans, handed out again while their folder stays as it was,
// so that a busy listing reads its folder about once a second instead of on
// every request.
//
// Each kept folder carries an inotify watch, read before every hand-out:
// creating, removing, renaming, writing or touching an entry drops the scan
// at once, so a listing asked for after such a change always shows it. What
// a watch cannot see (a sub-folder's own date when its contents change, the
// parent's date, a file written through a hard link in another folder, a
// remote file system's changes) is bounded by TFolderScanLimits::maxAgeMs.
//
// Without inotify (or when a watch cannot be added) every Get scans afresh.
struct TFolderScanLimits {
  int64_t maxAgeMs = 1000;
  size_t maxFolders = 64;
  size_t maxBytes = size_t{64} << 20;  // scans bigger than this are never kept
};

class TFolderScanCache {
 public:
  using TLimits = TFolderScanLimits;
  // Milliseconds of a clock that never goes back.
  using TClock = std::function<int64_t()>;

  explicit TFolderScanCache(TLimits limits = {}, TClock clock = {});
  ~TFolderScanCache();
  TFolderScanCache(const TFolderScanCache&) = delete;
  TFolderScanCache& operator=(const TFolderScanCache&) = delete;

  // The scan of folder (ending in "/"), kept or fresh. Any thread; the scan
  // itself runs outside the lock.
  std::shared_ptr<const TFolderScan> Get(const std::string& folder);

 private:
  struct TKept {
    int watch = -1;
    std::shared_ptr<const TFolderScan> scan;  // null while none is valid
    int64_t scannedAtMs = 0;
    uint64_t changes = 0;  // events seen on watch
    uint64_t lastUse = 0;
  };
  using TKeptMap = std::unordered_map<std::string, TKept>;

  void ReadEventsLocked();
  void SetScanLocked(TKept& kept, std::shared_ptr<const TFolderScan> scan);
  void EvictLocked(TKeptMap::iterator victim);
  // Evicts the least recently used folder other than spare; false when there is none.
  bool EvictLeastUsedLocked(const std::string& spare);

  TLimits fLimits;
  TClock fClock;
  int fInotify = -1;
  std::mutex fLock;
  TKeptMap fKept;
  size_t fKeptBytes = 0;
  uint64_t fUseTick = 0;
};

// The cache the server's listings share.
TFolderScanCache& SharedFolderScans();

}  // namespace qm
