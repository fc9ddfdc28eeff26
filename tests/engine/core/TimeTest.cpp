// Dates, spans, the frame clock and the random source.

#include <gtest/gtest.h>

#include "engine/time/DateTime.h"
#include "engine/time/FrameClock.h"
#include "engine/time/Random.h"

using namespace engine;

namespace {

// These tests check the time types and the random source directly, without an engine or scene.
// Dates and spans are compared through their text forms and tick arithmetic, the clock is advanced
// by hand, and random generators get fixed seeds so that each run repeats.
TEST(DateTimeTest, TextFormRoundTripsAndRejectsAnythingElse) {
    const DateTime t = DateTime::FromParts(2024, 2, 29, 23, 59, 58);
    EXPECT_EQ(t.ToText(), "2024-02-29 23:59:58");
    EXPECT_EQ(DateTime::Parse(t.ToText()), t);
    for (const char* bad : {"", "garbage", "2023-02-29 10:00:00", "2024-13-01 00:00:00",
                            "2024-01-01T00:00:00", "2024-01-01 24:00:00", " 2024-01-01 00:00:00"})
        EXPECT_FALSE(DateTime::Parse(bad).has_value()) << bad;
    // Sub-second precision is dropped by the text form.
    const DateTime precise(t.Ticks() + 1234567);
    // One tick is 100 nanoseconds, so the added 1234567 ticks are about 0.12 seconds, which the
    // text can't hold.
    EXPECT_EQ(DateTime::Parse(precise.ToText()), t);
    EXPECT_EQ(DateTime::FromParts(1, 1, 1, 0, 0, 0), DateTime::MinValue());
}

TEST(DateTimeTest, SpansPrintInTheStandardForm) {
    struct Case {
        TimeSpan span;
        const char* text;
    };
    const Case cases[] = {
        {TimeSpan::FromHms(0, 59, 59), "00:59:59"},
        {TimeSpan::FromHms(26, 3, 4), "1.02:03:04"},
        {TimeSpan(TimeSpan::FromHms(0, 0, 5).Ticks() + 1), "00:00:05.0000001"},
        {-TimeSpan::FromHms(1, 0, 0), "-01:00:00"},
    };
    // Days appear only when there are some: 26 hours print as 1 day and 02 hours. Likewise the
    // seven-digit fraction shows only when it isn't zero.
    for (const auto& c : cases) EXPECT_EQ(c.span.ToString(), c.text);
    const DateTime a = DateTime::FromParts(2026, 12, 31, 23, 0, 0);
    EXPECT_EQ((a + TimeSpan::FromHms(2, 0, 0)).ToText(), "2027-01-01 01:00:00");
    EXPECT_EQ((a + TimeSpan::FromHms(2, 0, 0)) - a, TimeSpan::FromHms(2, 0, 0));
}

TEST(FrameClockTest, FixedStepsAndClampedRealSteps) {
    FrameClock clock;
    // Advance without an argument moves 1/60 of a second, so sixty calls make one second.
    for (int i = 0; i < 60; ++i) clock.Advance();
    EXPECT_NEAR(clock.Time(), 1.0, 1e-9);
    EXPECT_EQ(clock.FrameCount(), 60);
    clock.AdvanceBy(5.0);  // a stall is clamped
    EXPECT_NEAR(clock.DeltaTime(), FrameClock::kMaxRealStep, 1e-6);
    // Scale 0 freezes scaled time, while unscaled time keeps running.
    clock.SetTimeScale(0);
    clock.Advance();
    EXPECT_EQ(clock.DeltaTime(), 0.0f);
    EXPECT_GT(clock.UnscaledDeltaTime(), 0.0f);
}

TEST(RandomTest, SameSeedSameNumbersAndRangesHold) {
    Random a(42), b(42);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(a.NextU32(), b.NextU32());
    Random r(7);
    int seen[3] = {};
    for (int i = 0; i < 3000; ++i) {
        // The integer form leaves out its upper bound; the float form below may reach it.
        const int v = r.Range(0, 3);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3);
        ++seen[v];
        const float f = r.Range(0.0f, 1.0f);
        ASSERT_GE(f, 0.0f);
        ASSERT_LE(f, 1.0f);
    }
    // An even spread gives about 1000 hits per value, so 800 leaves room for chance.
    for (int n : seen) EXPECT_GT(n, 800);
    // An empty range returns its lower bound.
    EXPECT_EQ(r.Range(5, 5), 5);
}

}  // namespace
