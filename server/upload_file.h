#pragma once

#include <cstdint>
#include <string>

namespace qm {

// A file being received: written under a temporary name in its target folder
// and renamed over the target only by Commit, so the target is replaced in one
// step or not at all. Removed when destroyed uncommitted. One thread.
class TUploadFile {
  public:
    TUploadFile() = default;
    ~TUploadFile();
    TUploadFile(const TUploadFile&) = delete;
    TUploadFile& operator=(const TUploadFile&) = delete;

    // Creates a new, empty temporary file in folder (permissions as for any
    // new file under the process's umask). False when none can be made.
    bool Create(const std::string& folder);

    // Appends count bytes; false on a write error.
    bool Write(const char* data, size_t count);

    // Bytes appended so far.
    int64_t Written() const { return fWritten; }

    // The file's size as the file system reports it; -1 on failure.
    int64_t SizeOnDisk() const;

    // Closes the file and renames it over target (a file in the same folder),
    // replacing any file of that name. False, removing the temporary file and
    // leaving target as it was, when that fails.
    bool Commit(const std::string& target);

    // The temporary file's path while it exists; empty otherwise.
    const std::string& TemporaryPath() const { return fPath; }

  private:
    void Discard();

    int fFd = -1;
    std::string fPath;
    int64_t fWritten = 0;
};

}  // namespace qm
