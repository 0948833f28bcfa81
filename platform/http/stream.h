#pragma once

#include <atomic>
#include <cstdint>

namespace qm {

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
};

}  // namespace qm
