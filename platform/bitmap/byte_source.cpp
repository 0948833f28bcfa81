/*
 * A forward-only byte reader over either a caller's string, read in place without a copy, or a
 * regular file read through a buffer of kMaxGet bytes. Get returns a pointer to the next n bytes;
 * for a file it stays valid only until the next Get. Skip moves forward, seeking in a file.
 * fPosition counts bytes consumed from the start in both modes, and fSize bounds Skip. A
 * moved-from source keeps neither the descriptor nor the memory pointer.
 */
#include "platform/bitmap/byte_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace qm {

int OpenRegularFile(const std::string& path) {
  // O_NONBLOCK so that opening a named pipe cannot hang the caller's thread.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat info {};
  // After the file is confirmed as regular, F_SETFL 0 clears O_NONBLOCK so later reads block
  // normally; any failure closes the descriptor.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || ::fcntl(fd, F_SETFL, 0) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

TByteSource TByteSource::FromFile(const std::string& path) {
  TByteSource source;
  const int fd = OpenRegularFile(path);
  if (fd < 0) return source;
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    ::close(fd);
    return source;
  }
  source.fFd = fd;
  source.fSize = info.st_size;
  return source;
}

TByteSource TByteSource::FromBytes(const std::string& bytes) {
  TByteSource source;
  // An empty string gets a pointer to a static byte, so fMemory stays non-null and the source
  // stays a memory source of size 0.
  static const uint8_t kNothing = 0;
  source.fMemory = bytes.empty() ? &kNothing : reinterpret_cast<const uint8_t*>(bytes.data());
  source.fSize = static_cast<int64_t>(bytes.size());
  return source;
}

TByteSource::TByteSource(TByteSource&& other) noexcept
    : fFd(other.fFd),
      fMemory(other.fMemory),
      fSize(other.fSize),
      fPosition(other.fPosition),
      fBuffer(std::move(other.fBuffer)),
      fBufferStart(other.fBufferStart),
      fBufferEnd(other.fBufferEnd) {
  // Giving up the descriptor keeps both destructors from closing it.
  other.fFd = -1;
  other.fMemory = nullptr;
}

TByteSource::~TByteSource() {
  if (fFd >= 0) ::close(fFd);
}

const uint8_t* TByteSource::Get(size_t n) {
  // The file buffer holds at most kMaxGet bytes, so a larger request cannot be served.
  if (!Ok() || n > kMaxGet) return nullptr;
  if (fMemory != nullptr) {
    // In memory mode the pointer goes into the caller's string.
    if (static_cast<int64_t>(n) > fSize - fPosition) return nullptr;
    const uint8_t* p = fMemory + fPosition;
    fPosition += static_cast<int64_t>(n);
    return p;
  }
  // The buffer is refilled only when it holds fewer than n unread bytes.
  if (fBufferEnd - fBufferStart < n) {
    // Keep the unread tail, then fill the buffer behind it.
    if (fBuffer.size() < kMaxGet) fBuffer.resize(kMaxGet);
    const size_t kept = fBufferEnd - fBufferStart;
    std::memmove(fBuffer.data(), fBuffer.data() + fBufferStart, kept);
    fBufferStart = 0;
    fBufferEnd = kept;
    // Reads until n bytes are present, possibly more; end of file or an error first gives null
    // with fPosition unchanged.
    while (fBufferEnd < n) {
      const ssize_t got = ::read(fFd, fBuffer.data() + fBufferEnd, fBuffer.size() - fBufferEnd);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) return nullptr;
      fBufferEnd += static_cast<size_t>(got);
    }
  }
  const uint8_t* p = fBuffer.data() + fBufferStart;
  fBufferStart += n;
  fPosition += static_cast<int64_t>(n);
  return p;
}

bool TByteSource::Skip(int64_t n) {
  // For a file, fSize is the size at open, so a skip past it is refused.
  if (!Ok() || n < 0 || n > fSize - fPosition) return false;
  if (fMemory == nullptr) {
    const size_t buffered = fBufferEnd - fBufferStart;
    // A skip within the buffered bytes only advances the buffer; otherwise the rest is a seek and
    // the buffer is dropped: with 100 bytes buffered, skipping 150 seeks 50.
    if (static_cast<uint64_t>(n) <= buffered) {
      fBufferStart += static_cast<size_t>(n);
    } else {
      const int64_t beyond = n - static_cast<int64_t>(buffered);
      if (::lseek(fFd, beyond, SEEK_CUR) < 0) return false;
      fBufferStart = fBufferEnd = 0;
    }
  }
  fPosition += n;
  return true;
}

}  // namespace qm
