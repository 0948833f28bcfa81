#pragma once

#include <atomic>
#include <cstdint>

namespace qm {

// Where a file-backed stream's bytes go when they need not pass through the
// process's memory (the HTTP layer: sendfile(2) straight to the socket).
class TFileSink {
 public:
  // Moves up to count bytes of the open file fd, starting at offset, to the
  // destination, without touching fd's own file position. Returns the bytes
  // moved: fewer than count when the file ends first or the destination
  // failed (a client gone, a stall, a stop); the sink's owner tells which.
  virtual int64_t MoveFromFile(int fd, int64_t offset, int64_t count) = 0;

 protected:
  ~TFileSink() = default;
};

// Where a Seek offset counts from.
enum class TSeekOrigin { Beginning, Current, End };

// A readable, seekable byte stream. The HTTP layer pulls an answer's
// ContentStream through it chunk by chunk on the connection's thread, and the
// request's PostStream (a spooled upload body) is read back through it.
// Implementations need not be thread-safe: one thread uses a stream at a time.
class TStream {
 public:
  virtual ~TStream() = default;

  // Copies up to count bytes into buffer and advances the position. Returns
  // the number of bytes read: 0 at the end of the stream, -1 on a read error.
  // A stream that paces its output may sleep inside Read.
  virtual int64_t Read(void* buffer, int64_t count) = 0;

  // Moves the position to offset counted from origin. Returns the new
  // position, or -1 (position unchanged) when the result would be negative or
  // the stream cannot seek.
  virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;

  // The current position in bytes from the start.
  virtual int64_t Position() const = 0;

  // The total size in bytes, or -1 when unknown.
  virtual int64_t Size() const = 0;

  // The HTTP layer hands a pulled stream the server's stop flag before the
  // first Read. A stream that sleeps inside Read should sleep in short slices
  // and return early once *stop is true, so that stopping the server does not
  // wait for a slow download. The flag stays valid while the stream is an
  // answer's content.
  virtual void SetStopFlag(const std::atomic<bool>* stop) { (void)stop; }

  // ReadInto's answer for a stream without a file behind it.
  static constexpr int64_t kNoFileSource = -2;

  // The zero-copy form of Read for a stream backed by an open file: hands up
  // to count bytes from the position to sink instead of copying them into a
  // buffer, and otherwise behaves exactly as Read(count) would (the same
  // result, position, pacing and bookkeeping). Streams without a file answer
  // kNoFileSource without doing anything; the caller then uses Read.
  virtual int64_t ReadInto(TFileSink& /*sink*/, int64_t /*count*/) { return kNoFileSource; }
};

}  // namespace qm
