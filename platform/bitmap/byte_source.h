#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qm {

// Opens a regular file for reading; -1 for anything else (a folder, a device, a
// named pipe, which is never waited for) or when it cannot be opened. The
// caller closes the descriptor.
int OpenRegularFile(const std::string& path);

// Sequential reading of a file or of bytes in memory for the picture readers.
// Get hands out a pointer to the next n bytes (n at most kMaxGet), valid until
// the next call; nothing is read ahead beyond one buffer. One reader per thread.
class TByteSource {
 public:
  static constexpr size_t kMaxGet = size_t{1} << 20;

  // Reads the file at path; Ok() tells whether it could be opened.
  static TByteSource FromFile(const std::string& path);
  // Reads bytes, which must outlive the source.
  static TByteSource FromBytes(const std::string& bytes);

  TByteSource(TByteSource&& other) noexcept;
  TByteSource& operator=(TByteSource&&) = delete;
  TByteSource(const TByteSource&) = delete;
  ~TByteSource();

  bool Ok() const { return fFd >= 0 || fMemory != nullptr; }
  // Total size in bytes (of the file when it was opened); -1 when not Ok.
  int64_t Size() const { return fSize; }
  // Bytes consumed so far.
  int64_t Position() const { return fPosition; }

  // The next n bytes, or nullptr when fewer are left, n > kMaxGet or reading failed.
  const uint8_t* Get(size_t n);
  // Skips n bytes; false when fewer are left.
  bool Skip(int64_t n);

 private:
  TByteSource() = default;

  int fFd = -1;
  const uint8_t* fMemory = nullptr;
  int64_t fSize = -1;
  int64_t fPosition = 0;
  std::vector<uint8_t> fBuffer;  // file only: buffered bytes [fBufferStart, fBufferEnd)
  size_t fBufferStart = 0;
  size_t fBufferEnd = 0;
};

}  // namespace qm
