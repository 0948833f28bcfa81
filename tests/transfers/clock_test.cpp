#include "transfers/clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace qm {
namespace {

TEST(SystemClock, SleepEndsWhenStopTurnsTrue) {
    std::atomic<bool> stop{false};
    EXPECT_TRUE(SystemClock().Sleep(5, &stop));
    EXPECT_TRUE(SystemClock().Sleep(5, nullptr));

    stop = true;
    EXPECT_FALSE(SystemClock().Sleep(600'000, &stop));

    // Stopped while asleep; a sleep that ignored the flag would run into the
    // test's time-out.
    stop = false;
    std::thread stopper([&stop] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        stop = true;
    });
    EXPECT_FALSE(SystemClock().Sleep(600'000, &stop));
    stopper.join();
}

}  // namespace
}  // namespace qm
