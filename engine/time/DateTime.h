#pragma once
// Local date and time with 100 ns ticks, time spans, and the one text form the game writes and
// reads back ("2026-12-22 23:56:29").

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class TimeSpan {
public:
    static constexpr std::int64_t kTicksPerSecond = 10'000'000;
    constexpr TimeSpan() = default;
    constexpr explicit TimeSpan(std::int64_t ticks) : ticks_(ticks) {}
    static constexpr TimeSpan FromHms(long long h, long long m, long long s) {
        return TimeSpan((h * 3600 + m * 60 + s) * kTicksPerSecond);
    }
    static constexpr TimeSpan FromSeconds(double s) {
        return TimeSpan(static_cast<std::int64_t>(s * kTicksPerSecond));
    }
    static constexpr TimeSpan FromMinutes(double m) { return FromSeconds(m * 60); }

    constexpr std::int64_t Ticks() const { return ticks_; }
    constexpr double TotalSeconds() const { return static_cast<double>(ticks_) / kTicksPerSecond; }
    constexpr double TotalMinutes() const { return TotalSeconds() / 60; }
    constexpr double TotalHours() const { return TotalSeconds() / 3600; }
    // Components as the standard time-span form shows them (all carry the span's sign).
    constexpr int Days() const { return static_cast<int>(ticks_ / (kTicksPerSecond * 86400)); }
    constexpr int Hours() const { return static_cast<int>(ticks_ / (kTicksPerSecond * 3600) % 24); }
    constexpr int Minutes() const { return static_cast<int>(ticks_ / (kTicksPerSecond * 60) % 60); }
    constexpr int Seconds() const { return static_cast<int>(ticks_ / kTicksPerSecond % 60); }

    // The standard form: [-][d.]hh:mm:ss[.fffffff] (days only when there are any, the fraction
    // only when it is not zero).
    std::string ToString() const;

    constexpr TimeSpan operator+(TimeSpan o) const { return TimeSpan(ticks_ + o.ticks_); }
    constexpr TimeSpan operator-(TimeSpan o) const { return TimeSpan(ticks_ - o.ticks_); }
    constexpr TimeSpan operator-() const { return TimeSpan(-ticks_); }
    constexpr auto operator<=>(const TimeSpan&) const = default;

private:
    std::int64_t ticks_ = 0;
};

class DateTime {
public:
    constexpr DateTime() = default;
    // Ticks since 0001-01-01 00:00:00 local time.
    constexpr explicit DateTime(std::int64_t ticks) : ticks_(ticks) {}
    static DateTime FromParts(int year, int month, int day, int hour, int minute, int second,
                              int millisecond = 0);
    static constexpr DateTime MinValue() { return DateTime(0); }

    constexpr std::int64_t Ticks() const { return ticks_; }
    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const;
    int Minute() const;
    int Second() const;

    // The text form (whole seconds): "yyyy-MM-dd HH:mm:ss".
    std::string ToText() const;
    // Reads the text form back; nullopt for anything else.
    static std::optional<DateTime> Parse(std::string_view text);

    constexpr DateTime operator+(TimeSpan s) const { return DateTime(ticks_ + s.Ticks()); }
    constexpr DateTime operator-(TimeSpan s) const { return DateTime(ticks_ - s.Ticks()); }
    constexpr TimeSpan operator-(DateTime o) const { return TimeSpan(ticks_ - o.ticks_); }
    constexpr auto operator<=>(const DateTime&) const = default;

private:
    std::int64_t ticks_ = 0;
};

// Where "now" comes from: the machine's local clock, or a settable one for tests and scripts.
class DateTimeSource {
public:
    DateTime Now() const;
    void SetFixed(DateTime now) { fixed_ = now; }
    void Advance(TimeSpan by);
    void UseSystemClock() { fixed_.reset(); }
    bool IsFixed() const { return fixed_.has_value(); }
    static DateTime SystemNow();

private:
    std::optional<DateTime> fixed_;
};

}  // namespace engine
