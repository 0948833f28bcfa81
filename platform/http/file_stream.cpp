/*
 * Wraps an owned descriptor as a stream that keeps its own position. Reads and writes go through
 * pread and pwrite at that position, so the kernel's file offset is never used, and Seek only
 * moves the stored number. CreateTemporary picks a folder, opens an unnamed file there or a named
 * one it unlinks at once, and hands the descriptor to a new stream.
 */
#include "platform/http/file_stream.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qm {

namespace {

// Order of choice: the given folder, then a non-empty TMPDIR, then the C library's P_tmpdir.
std::string TemporaryFolder(const std::string& folder) {
  if (!folder.empty()) return folder;
  const char* dir = std::getenv("TMPDIR");
  if (dir != nullptr && *dir != '\0') return dir;
  return P_tmpdir;
}

}  // namespace

TFileStream::TFileStream(int fd) : fFd(fd) {}

TFileStream::~TFileStream() {
  if (fFd >= 0) ::close(fFd);
}

std::unique_ptr<TFileStream> TFileStream::CreateTemporary(const std::string& folder) {
  std::string dir = TemporaryFolder(folder);
  // O_TMPFILE gives a file without a name, so nothing is left behind even if
  // the process is killed; fall back to a named file unlinked at once.
  int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
  // O_TMPFILE fails where the kernel or file system lacks it; mkostemp then replaces the X's in
  // pattern with a unique suffix.
  if (fd < 0) {
    std::string pattern = dir + "/quillmoor-XXXXXX";
    fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return nullptr;
    ::unlink(pattern.c_str());
  }
  return std::make_unique<TFileStream>(fd);
}

int64_t TFileStream::Read(void* buffer, int64_t count) {
  if (count <= 0) return 0;
  for (;;) {
    ssize_t n = ::pread(fFd, buffer, static_cast<size_t>(count), fPosition);
    // A call cut short by a signal is retried; 0 at the file's end is returned as is.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    fPosition += n;
    return n;
  }
}

int64_t TFileStream::Write(const void* buffer, int64_t count) {
  const char* p = static_cast<const char*>(buffer);
  int64_t left = count;
  while (left > 0) {
    ssize_t n = ::pwrite(fFd, p, static_cast<size_t>(left), fPosition);
    if (n < 0 && errno == EINTR) continue;
    // A write that moves zero bytes would loop forever, so it counts as failure.
    if (n <= 0) return -1;
    p += n;
    left -= n;
    fPosition += n;
  }
  return count;
}

int64_t TFileStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t base = 0;
  if (origin == TSeekOrigin::Current) base = fPosition;
  if (origin == TSeekOrigin::End) {
    base = Size();
    if (base < 0) return -1;
  }
  int64_t target = base + offset;
  // Seeking past the end is allowed; only a negative target fails and leaves the position
  // unchanged, e.g. Seek(-10, Current) at position 4 gives -1.
  if (target < 0) return -1;
  fPosition = target;
  return fPosition;
}

int64_t TFileStream::Position() const { return fPosition; }

int64_t TFileStream::Size() const {
  struct stat st;
  if (::fstat(fFd, &st) != 0) return -1;
  return st.st_size;
}

}  // namespace qm
