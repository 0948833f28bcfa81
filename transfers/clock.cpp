#include "transfers/clock.h"

#include <chrono>
#include <thread>

namespace qm {

namespace {

class TSystemClock final : public TClock {
  public:
    uint32_t Tick() override {
        const auto since = std::chrono::steady_clock::now().time_since_epoch();
        return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
    }

    void Sleep(uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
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
