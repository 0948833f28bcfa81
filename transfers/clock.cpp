/*
 * Supplies the process's real TClock, which reads steady_clock milliseconds and sleeps in short
 * slices so that a stop flag can end a sleep early.
 */
#include "transfers/clock.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace qm {

namespace {

// A stop request ends a sleep within this many milliseconds.
constexpr uint32_t kSleepSliceMs = 50;

class TSystemClock final : public TClock {
  public:
    uint32_t Tick() override {
        // The count is cut to 32 bits, so it wraps about every 49.7 days, and TickDiff absorbs
        // that wrap.
        const auto since = std::chrono::steady_clock::now().time_since_epoch();
        return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
    }

    bool Sleep(uint32_t ms, const std::atomic<bool>* stop) override {
        if (stop == nullptr) {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            return true;
        }
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        // A flag that is already set returns false at once. Otherwise each pass sleeps at most 50
        // ms, and a passed deadline, including ms of 0, returns true.
        while (!stop->load()) {
            const auto left = end - std::chrono::steady_clock::now();
            if (left <= std::chrono::steady_clock::duration::zero()) return true;
            std::this_thread::sleep_for(
                std::min<std::chrono::steady_clock::duration>(left, std::chrono::milliseconds(kSleepSliceMs)));
        }
        return false;
    }
};

}  // namespace

TClock& SystemClock() {
    static TSystemClock clock;
    return clock;
}

uint32_t TickDiff(uint32_t start, uint32_t now) {
    if (now >= start) return now - start;
    return (UINT32_MAX - start) + now;
}

}  // namespace qm
