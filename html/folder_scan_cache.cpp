/*
 * Hands out recent folder scans from fKept, one TKept per folder path, all guarded by fLock. Every
 * Get first drains the non-blocking inotify descriptor, which drops the scan of any folder with an
 * event and bumps its change count. Get then either returns a kept scan younger than maxAgeMs, or
 * ensures a watch, releases the lock, scans, and relocks. It keeps the new scan only if the change
 * count did not move in between. Memory is tracked in fKeptBytes through SetScanLocked, and least
 * recently used folders (by fUseTick) are evicted to respect maxFolders and maxBytes.
 */
#include "html/folder_scan_cache.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>

namespace qm {

namespace {

// Everything that changes what a listing shows of an entry or of the folder.
constexpr uint32_t kWatchedEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_ATTRIB |
                                    IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

TFolderScanCache::TFolderScanCache(TLimits limits, TClock clock)
    : fLimits(limits), fClock(clock ? std::move(clock) : TClock(SteadyMs)) {
  // If inotify cannot be set up, fInotify stays negative and Get scans afresh every time.
  fInotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
}

TFolderScanCache::~TFolderScanCache() {
  if (fInotify >= 0) ::close(fInotify);
}

// fKeptBytes changes only here, so it always equals the sum of the footprints of the scans held in
// fKept.
void TFolderScanCache::SetScanLocked(TKept& kept, std::shared_ptr<const TFolderScan> scan) {
  if (kept.scan) fKeptBytes -= kept.scan->Footprint();
  kept.scan = std::move(scan);
  if (kept.scan) fKeptBytes += kept.scan->Footprint();
}

void TFolderScanCache::ReadEventsLocked() {
  alignas(inotify_event) char buffer[16 * 1024];
  for (;;) {
    // The descriptor is non-blocking, so an empty queue returns -1 at once instead of waiting.
    const ssize_t got = ::read(fInotify, buffer, sizeof buffer);
    if (got <= 0) return;  // nothing queued (EAGAIN)
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      // Events vary in length: a fixed header followed by len bytes of name.
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      for (auto& [folder, kept] : fKept) {
        // A lost event could be about any folder.
        if (!(event->mask & IN_Q_OVERFLOW) && kept.watch != event->wd) continue;
        SetScanLocked(kept, nullptr);
        // The bump lets a Get scanning outside the lock see that its result may be out of date.
        ++kept.changes;
        // The kernel dropped this watch (folder gone or unmounted).
        if (event->mask & IN_IGNORED && kept.watch == event->wd) kept.watch = -1;
      }
    }
  }
}

void TFolderScanCache::EvictLocked(TKeptMap::iterator victim) {
  SetScanLocked(victim->second, nullptr);
  const int watch = victim->second.watch;
  fKept.erase(victim);
  // inotify returns the same descriptor for the same folder, so the watch is removed only when no
  // remaining path still uses it.
  if (watch < 0) return;
  // Two paths to one folder share a watch.
  for (const auto& [folder, kept] : fKept) {
    if (kept.watch == watch) return;
  }
  ::inotify_rm_watch(fInotify, watch);
}

bool TFolderScanCache::EvictLeastUsedLocked(const std::string& spare) {
  auto victim = fKept.end();
  // A linear pass over fKept, bounded by maxFolders.
  for (auto it = fKept.begin(); it != fKept.end(); ++it) {
    if (it->first == spare) continue;
    if (victim == fKept.end() || it->second.lastUse < victim->second.lastUse) victim = it;
  }
  if (victim == fKept.end()) return false;
  EvictLocked(victim);
  return true;
}

std::shared_ptr<const TFolderScan> TFolderScanCache::Get(const std::string& folder) {
  if (fInotify < 0 || fLimits.maxFolders == 0) return ScanFolder(folder);
  uint64_t changesBefore = 0;
  int64_t startedMs = 0;
  bool watched = false;
  {
    std::lock_guard lock(fLock);
    ReadEventsLocked();
    startedMs = fClock();
    auto found = fKept.find(folder);
    // With maxAgeMs 1000 and a scan taken at 5000, a request at 5999 gets the kept scan, while one
    // at 6000 scans again.
    if (found != fKept.end() && found->second.scan && startedMs - found->second.scannedAtMs < fLimits.maxAgeMs) {
      found->second.lastUse = ++fUseTick;
      return found->second.scan;
    }
    if (found == fKept.end()) {
      // Stops when the count is below maxFolders or nothing is left to evict.
      while (fKept.size() >= fLimits.maxFolders && EvictLeastUsedLocked({})) {
      }
      found = fKept.emplace(folder, TKept{}).first;
    }
    TKept& kept = found->second;
    kept.lastUse = ++fUseTick;
    // Drops any outdated scan now, so its memory is released and it cannot be handed out during
    // the read.
    SetScanLocked(kept, nullptr);
    // The watch comes before the read, so that no change slips between them.
    if (kept.watch < 0) kept.watch = ::inotify_add_watch(fInotify, folder.c_str(), kWatchedEvents);
    changesBefore = kept.changes;
    watched = kept.watch >= 0;
    // Without a watch the scan could never be invalidated, so the entry is removed and this call
    // just scans.
    if (!watched) fKept.erase(found);
  }
  auto scan = ScanFolder(folder);
  if (!watched) return scan;

  std::lock_guard lock(fLock);
  ReadEventsLocked();
  const auto found = fKept.find(folder);
  // Kept only when nothing changed while reading.
  if (found == fKept.end() || found->second.changes != changesBefore || found->second.watch < 0) return scan;
  const size_t bytes = scan->Footprint();
  if (bytes > fLimits.maxBytes) return scan;
  // Another thread may have kept a scan of the folder meanwhile; this one is as new.
  SetScanLocked(found->second, nullptr);
  // Sparing folder keeps found valid, since erasing other elements of an unordered_map leaves this
  // iterator intact.
  while (fKeptBytes + bytes > fLimits.maxBytes && EvictLeastUsedLocked(folder)) {
  }
  SetScanLocked(found->second, scan);
  // The age counts from before the read began, so changes during the read are still covered by
  // maxAgeMs.
  found->second.scannedAtMs = startedMs;
  return scan;
}

TFolderScanCache& SharedFolderScans() {
  // A function-local static, built once on first use with thread-safe initialisation.
  static TFolderScanCache cache;
  return cache;
}

}  // namespace qm
