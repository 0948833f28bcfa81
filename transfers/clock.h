#pragma once

#include <atomic>
#include <cstdint>

namespace qm {

// The millisecond tick and the sleep that pace file streams. A seam so that
// pacing can be exercised without waiting for real time to pass.
class TClock {
  public:
    virtual ~TClock() = default;

    // A 32-bit millisecond counter; it wraps to 0 after 4,294,967,295.
    virtual uint32_t Tick() = 0;

    // Blocks the calling thread for about ms milliseconds, or less once
    // *stop (when given) turns true. False when the sleep was cut short.
    virtual bool Sleep(uint32_t ms, const std::atomic<bool>* stop) = 0;
};

// The process's real clock: a monotonic millisecond count reduced to 32 bits
// and a real sleep. Safe to use from any thread; lives for the whole run.
TClock& SystemClock();

// Milliseconds from start to now, allowing for one wrap of the counter in
// between: now - start, or (4,294,967,295 - start) + now once it has wrapped.
uint32_t TickDiff(uint32_t start, uint32_t now);

}  // namespace qm
