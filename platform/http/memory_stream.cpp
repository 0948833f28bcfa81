/*
 * Keeps bytes in a std::string with a separate position; Read copies from it, Write overwrites and
 * grows it, and Seek only moves the position.
 */
#include "platform/http/memory_stream.h"

#include <algorithm>
#include <cstring>

namespace qm {

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
  int64_t size = Size();
  // A position at or beyond the end, reachable through Seek, reads nothing.
  if (count <= 0 || fPosition >= size) return 0;
  int64_t n = std::min(count, size - fPosition);
  std::memcpy(buffer, fData.data() + fPosition, static_cast<size_t>(n));
  fPosition += n;
  return n;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t base = origin == TSeekOrigin::Beginning ? 0 : origin == TSeekOrigin::Current ? fPosition : Size();
  int64_t target = base + offset;
  if (target < 0) return -1;
  fPosition = target;
  return fPosition;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  size_t end = static_cast<size_t>(fPosition + count);
  // A position past the end leaves a gap that resize fills with zero bytes, e.g. position 10 on 4
  // bytes, writing 2, gives size 12.
  if (end > fData.size()) fData.resize(end);
  std::memcpy(fData.data() + fPosition, buffer, static_cast<size_t>(count));
  fPosition += count;
  return count;
}

}  // namespace qm
