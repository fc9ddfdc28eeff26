/*
 * Converts between calendar fields and a count of 100-nanosecond ticks since 0001-01-01, and
 * supplies the current time. FromParts turns a date into days and then ticks, and the getters go
 * the opposite way through CivilOf. Parse checks its text fully before it calls FromParts, which
 * checks nothing. The current time is local time, and no time zone is stored with it.
 */
#include "engine/time/DateTime.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace engine {

namespace {
constexpr std::int64_t kTicksPerDay = TimeSpan::kTicksPerSecond * 86400;
constexpr std::int64_t kDaysTo1970 = 719162;  // 0001-01-01 .. 1970-01-01

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, which puts the leap day last; January and February belong to
    // the year before. For 2024-03-01 era is 5, yoe 24, doy 0 and doe 8766, giving 730485 + 8766 -
    // 719468 = 19783.
    y -= m <= 2;
    // 400 years always have 146097 days. The shift by 399 makes the division round down for
    // negative years.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // Five months from March on have 153 days together, so the formula gives the days before a
    // month: April is month 1 and gives 31, May is month 2 and gives 61.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
    int y;
    unsigned m, d;
};
// The inverse of DaysFromCivil: adding 719468 moves day zero to 0000-03-01. 19783 becomes 739251,
// era 5 and doe 8766, which leads back to 2024-03-01.
Civil CivilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Leap days are taken out before dividing. Day 1460 is the 29 February that ends year 3: (1460
    // - 1) / 365 is 3, where plain 1460 / 365 would give 4.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp + (mp < 10 ? 3 : -9);
    return {static_cast<int>(y + (m <= 2)), m, d};
}

Civil CivilOf(std::int64_t ticks) { return CivilFromDays(ticks / kTicksPerDay - kDaysTo1970); }
std::int64_t TicksOfDay(std::int64_t ticks) { return ticks % kTicksPerDay; }
}  // namespace

// Days and fraction appear only when they aren't zero: 90061.5 seconds gives "1.01:01:01.5000000".
std::string TimeSpan::ToString() const {
    std::int64_t t = ticks_;
    std::string out;
    if (t < 0) {
        out += '-';
        t = -t;
    }
    const std::int64_t days = t / kTicksPerDay;
    const std::int64_t rest = t % kTicksPerDay;
    const std::int64_t secs = rest / kTicksPerSecond;
    const std::int64_t frac = rest % kTicksPerSecond;
    char buf[64];
    if (days > 0) {
        std::snprintf(buf, sizeof buf, "%lld.", static_cast<long long>(days));
        out += buf;
    }
    std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", static_cast<long long>(secs / 3600),
                  static_cast<long long>(secs / 60 % 60), static_cast<long long>(secs % 60));
    out += buf;
    if (frac > 0) {
        std::snprintf(buf, sizeof buf, ".%07lld", static_cast<long long>(frac));
        out += buf;
    }
    return out;
}

// Values aren't checked, and a too large time carries over: hour 24 is midnight of the next day.
DateTime DateTime::FromParts(int year, int month, int day, int hour, int minute, int second,
                             int millisecond) {
    const std::int64_t days = DaysFromCivil(year, static_cast<unsigned>(month),
                                            static_cast<unsigned>(day)) + kDaysTo1970;
    return DateTime(days * kTicksPerDay +
                    (static_cast<std::int64_t>(hour) * 3600 + minute * 60 + second) *
                        TimeSpan::kTicksPerSecond +
                    static_cast<std::int64_t>(millisecond) * 10'000);
}

int DateTime::Year() const { return CivilOf(ticks_).y; }
int DateTime::Month() const { return static_cast<int>(CivilOf(ticks_).m); }
int DateTime::Day() const { return static_cast<int>(CivilOf(ticks_).d); }
int DateTime::Hour() const {
    return static_cast<int>(TicksOfDay(ticks_) / (TimeSpan::kTicksPerSecond * 3600));
}
int DateTime::Minute() const {
    // Minutes since midnight, then the part within the hour: 13:45 is 825, and 825 % 60 is 45.
    return static_cast<int>(TicksOfDay(ticks_) / (TimeSpan::kTicksPerSecond * 60) % 60);
}
int DateTime::Second() const {
    return static_cast<int>(TicksOfDay(ticks_) / TimeSpan::kTicksPerSecond % 60);
}

// Fractions of a second are dropped, so reading the text back with Parse can give a slightly
// earlier time.
std::string DateTime::ToText() const {
    const Civil c = CivilOf(ticks_);
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u %02d:%02d:%02d", c.y, c.m, c.d, Hour(), Minute(),
                  Second());
    return buf;
}

std::optional<DateTime> DateTime::Parse(std::string_view text) {
    // Exactly "yyyy-MM-dd HH:mm:ss"; anything else is not ours.
    if (text.size() != 19) return std::nullopt;
    // Accepts digits only, so a sign or a space fails.
    auto num = [&](std::size_t at, std::size_t len, int& out) {
        int v = 0;
        for (std::size_t i = at; i < at + len; ++i) {
            if (text[i] < '0' || text[i] > '9') return false;
            v = v * 10 + (text[i] - '0');
        }
        out = v;
        return true;
    };
    if (text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    int y, mo, d, h, mi, s;
    if (!num(0, 4, y) || !num(5, 2, mo) || !num(8, 2, d) || !num(11, 2, h) || !num(14, 2, mi) ||
        !num(17, 2, s))
        return std::nullopt;
    // The month must be checked before it is used as an index into kDays. Hours, minutes and
    // seconds can't be negative, since only digits were read.
    if (y < 1 || mo < 1 || mo > 12 || d < 1 || h > 23 || mi > 59 || s > 59) return std::nullopt;
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // The table allows 29 days in February, and the second test takes them back: 2024-02-29
    // passes, 1900-02-29 doesn't.
    if (d > kDays[mo - 1] || (mo == 2 && d == 29 && !leap)) return std::nullopt;
    return FromParts(y, mo, d, h, mi, s);
}

DateTime DateTimeSource::Now() const { return fixed_ ? *fixed_ : SystemNow(); }

// A running clock is first frozen at the system time; from then on Now() no longer moves by
// itself.
void DateTimeSource::Advance(TimeSpan by) {
    if (!fixed_) fixed_ = SystemNow();
    *fixed_ = *fixed_ + by;
}

DateTime DateTimeSource::SystemNow() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    // The calendar fields hold whole seconds, so the fraction is taken separately and added as
    // ticks of 100 nanoseconds: half a second is 5000000 ticks.
    const auto sub = duration_cast<nanoseconds>(now.time_since_epoch()) % seconds(1);
    DateTime whole = DateTime::FromParts(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                         local.tm_hour, local.tm_min, local.tm_sec);
    return DateTime(whole.Ticks() + sub.count() / 100);
}

}  // namespace engine
