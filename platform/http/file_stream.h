#pragma once

#include <memory>
#include <string>

#include "platform/http/stream.h"

namespace qm {

// A stream over an open file descriptor, which it owns and closes.
class TFileStream : public TStream {
 public:
  // Takes ownership of fd (an open, seekable descriptor).
  explicit TFileStream(int fd);
  ~TFileStream() override;
  TFileStream(const TFileStream&) = delete;
  TFileStream& operator=(const TFileStream&) = delete;

  // A nameless temporary file in folder (or in $TMPDIR when folder is empty):
  // it never shows in the folder and vanishes when the stream is destroyed,
  // also when the process dies. Null on failure.
  static std::unique_ptr<TFileStream> CreateTemporary(const std::string& folder = "");

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t Position() const override;
  int64_t Size() const override;

  // Writes all count bytes at the position and advances it. Returns count, or
  // -1 on a write error (some bytes may have been written).
  int64_t Write(const void* buffer, int64_t count);

  int Handle() const { return fFd; }

 private:
  int fFd;
  int64_t fPosition = 0;
};

}  // namespace qm
