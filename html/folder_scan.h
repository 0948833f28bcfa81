#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace qm {

// What a listing row shows about its entry on disk.
struct TEntryInfo {
  enum TState : uint8_t {
    kKnown,     // size and date read
    kVanished,  // gone between the folder read and the look-up: size -1, the zero date
    kNoDate,    // nothing to show (a virtual directory whose folder is missing)
  };
  TState state = kVanished;
  int64_t size = -1;
  std::time_t mtime = 0;
};

struct TScannedEntry {
  std::string name;
  TEntryInfo info;
};

// One read of a folder, as a listing shows it: sub-folders and files apart,
// each in TNameOrder's order, names beginning with "." left out. Immutable
// once made, so that listings on many threads may share one.
struct TFolderScan {
  std::vector<TScannedEntry> folders;  // ".." among them, sorted with the rest
  std::vector<TScannedEntry> files;
  int64_t byteTotal = 0;               // sizes of the files that could be read
  size_t nameBytes = 0;                // all names together

  // Roughly what the scan holds in memory.
  size_t Footprint() const;
};

// Reads folder (ending in "/") in one pass with one stat per entry. A folder
// that cannot be opened gives a scan holding only "..".
std::shared_ptr<const TFolderScan> ScanFolder(const std::string& folder);

}  // namespace qm
