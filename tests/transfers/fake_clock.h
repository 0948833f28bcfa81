#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "transfers/clock.h"

namespace qm {

// A clock that moves only when read (by step ms after every reading) and when
// slept on (by the slept time), recording every sleep.
class TFakeClock final : public TClock {
  public:
    explicit TFakeClock(uint32_t start = 1000, uint32_t step = 0) : fNow(start), fStep(step) {}

    uint32_t Tick() override {
        const uint32_t now = fNow;
        fNow += fStep;
        return now;
    }

    bool Sleep(uint32_t ms, const std::atomic<bool>* /*stop*/) override {
        if (fOnSleep) fOnSleep();
        fSleeps.push_back(ms);
        fNow += ms;
        return true;
    }

    // Time that passes outside the clock's own calls (work done elsewhere).
    void Advance(uint32_t ms) { fNow += ms; }

    const std::vector<uint32_t>& Sleeps() const { return fSleeps; }

    // Called as every sleep begins.
    std::function<void()> fOnSleep;

  private:
    uint32_t fNow;
    uint32_t fStep;
    std::vector<uint32_t> fSleeps;
};

}  // namespace qm
