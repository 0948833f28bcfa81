/*
 * Checks the date-time helpers, which store a moment as days since 30 December 1899 with the time
 * of day as the fraction. The tests cover encoding and decoding parts with range checks, and
 * conversion to and from the system clock in the process's local time zone. They also cover
 * formatting and parsing text. TTimeZone pins TZ for a block so that the clock conversions give
 * fixed results.
 */
#include "util/date_time.h"

#include <gtest/gtest.h>

#include <array>
#include <ctime>

#include "tests/support/temp_folder.h"

namespace qm {
namespace {

// Pins the process's time zone for one test.
class TTimeZone {
  public:
    // tzset makes the C library read the new TZ value.
    explicit TTimeZone(const char* zone) : fEnv("TZ", std::string(zone)) { tzset(); }
    ~TTimeZone() { tzset(); }

  private:
    test::TScopedEnv fEnv;
};

// Fails the test if the parts are refused, and returns 0 in that case.
TDateTime Make(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    TDateTime value = 0;
    EXPECT_TRUE(TryEncodeDateTime(y, mo, d, h, mi, s, ms, value));
    return value;
}

TEST(DateTime, EncodesDaysSince1899AndDecodesBack) {
    EXPECT_DOUBLE_EQ(Make(1899, 12, 30), 0.0);
    // 25569 days separate 30 December 1899 from 1 January 1970; noon adds the 0.5.
    EXPECT_DOUBLE_EQ(Make(1970, 1, 1), 25569.0);
    EXPECT_DOUBLE_EQ(Make(2000, 1, 1, 12), 36526.5);
    // Days before the epoch count down into negative values.
    EXPECT_DOUBLE_EQ(Make(1899, 12, 29), -1.0);

    int y, mo, d, h, mi, s, ms;
    DecodeDateTime(Make(2024, 2, 29, 23, 59, 59, 999), y, mo, d, h, mi, s, ms);
    EXPECT_EQ((std::array<int, 7>{y, mo, d, h, mi, s, ms}), (std::array<int, 7>{2024, 2, 29, 23, 59, 59, 999}));
    // Just below midnight rounds to the next day rather than showing 24:00.
    DecodeDateTime(Make(2024, 3, 1) - 1e-10, y, mo, d, h, mi, s, ms);
    EXPECT_EQ((std::array<int, 4>{mo, d, h, mi}), (std::array<int, 4>{3, 1, 0, 0}));

    // A refused encode must leave the output untouched, so the sentinel 7 is checked after all
    // five calls.
    TDateTime untouched = 7;
    EXPECT_FALSE(TryEncodeDate(2023, 2, 29, untouched));
    EXPECT_FALSE(TryEncodeDate(2023, 13, 1, untouched));
    EXPECT_FALSE(TryEncodeDate(0, 1, 1, untouched));
    EXPECT_FALSE(TryEncodeTime(24, 0, 0, 0, untouched));
    EXPECT_FALSE(TryEncodeTime(0, 0, 60, 0, untouched));
    EXPECT_EQ(untouched, 7);
}

TEST(DateTime, ConvertsToAndFromTheSystemClockInLocalTime) {
    {
        TTimeZone zone("UTC0");
        EXPECT_DOUBLE_EQ(DateTimeFromTimeT(0), 25569.0);
        // Half a day is 0.5 × 86400 = 43200 seconds past the Unix epoch.
        EXPECT_EQ(TimeTFromDateTime(25569.5), 43200);
    }
    {
        // In POSIX TZ syntax the offset -1 means one hour east of UTC. Summer time runs from the
        // last Sunday of March to the last Sunday of October, so July is two hours east.
        TTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
        EXPECT_DOUBLE_EQ(DateTimeFromTimeT(0), Make(1970, 1, 1, 1));  // an hour east of UTC
        const TDateTime summer = Make(2024, 7, 1, 12, 30, 15, 250);
        const auto tp = TimePointFromDateTime(summer);
        EXPECT_EQ(std::chrono::system_clock::to_time_t(tp), 1719829815);  // 10:30:15 UTC
        // The round trip must agree to within half a millisecond.
        EXPECT_NEAR(DateTimeFromTimePoint(tp), summer, 0.5 / kMsPerDay);
    }
    const TDateTime before = Now();
    // Now() and the system clock should agree to within a minute.
    EXPECT_NEAR(DateTimeFromTimePoint(std::chrono::system_clock::now()), before, 60.0 / kSecondsPerDay);
}

TEST(DateTimeText, RoundTripsAndLeavesTheTimeOutAtMidnight) {
    const TDateTime values[] = {Make(2024, 12, 15, 13, 5, 9), Make(1999, 1, 2, 0, 0, 1), Make(2030, 6, 30, 23, 59, 59),
                                Make(2024, 2, 29),
                                // Outside one century: a two-digit year would read these back wrong.
                                Make(1899, 12, 30), Make(2150, 3, 1, 10, 0, 0)};
    // Each value must survive text and back to within half a millisecond, so seconds are kept.
    for (const TDateTime value : values) {
        const std::string text = DateTimeToText(value);
        SCOPED_TRACE(text);
        TDateTime back = 0;
        ASSERT_TRUE(TextToDateTime(text, back));
        EXPECT_NEAR(back, value, 0.5 / kMsPerDay);
    }
    const TDateTime midnight = Make(2024, 2, 29);
    EXPECT_EQ(DateTimeToText(midnight), DateToText(midnight));
    // One second past midnight is enough to bring the time back into the text.
    EXPECT_NE(DateTimeToText(midnight + 1.0 / kSecondsPerDay), DateToText(midnight));

    TDateTime timeOnly = 0;
    ASSERT_TRUE(TextToDateTime(TimeToText(Make(2024, 1, 1, 8, 49, 37)), timeOnly));
    // Time-only text parses as a fraction of day zero: 8 × 3600 + 49 × 60 + 37 = 31777 seconds.
    EXPECT_NEAR(timeOnly, (8 * 3600 + 49 * 60 + 37) / kSecondsPerDay, 0.5 / kMsPerDay);
}

TEST(DateTimeText, RefusesOtherText) {
    const TDateTime midnight = Make(2024, 2, 29);
    const std::string good = DateTimeToText(midnight + 0.5);
    const std::string refused[] = {
        "", "   ", "yesterday", good + " trailing", "13/45/24", std::string("12/01/24\0x", 10)};
    for (const std::string& text : refused) {
        SCOPED_TRACE(text);
        TDateTime out = 42;
        EXPECT_FALSE(TextToDateTime(text, out));
        // A refused text leaves the output at its sentinel value.
        EXPECT_EQ(out, 42);
    }
}

}  // namespace
}  // namespace qm
