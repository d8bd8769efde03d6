// Property-list values and the ISO-8601 text form of their dates.
#include "trevlin/PropertyValue.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace trevlin {

namespace {

using Nanoseconds = std::chrono::nanoseconds;
using Days = std::chrono::duration<std::int64_t, std::ratio<86400>>;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's days_from_civil).
constexpr std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day) {
    // The year is shifted to start in March, so February and its leap day come last. Example:
    // 1970-01-01 becomes year 1969, day of year 306 and day of era 135080; era 4 then gives 584388
    // + 135080 − 719468 = 0.
    year -= month <= 2 ? 1 : 0;
    // Subtracting 399 makes the division round down for negative years, so year −1 falls in era −1
    // rather than era 0.
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

struct Civil {
    std::int64_t year;
    unsigned month;
    unsigned day;
};

// The inverse of daysFromCivil: day 0 gives 1970-01-01 and day −1 gives 1969-12-31.
constexpr Civil civilFromDays(std::int64_t days) {
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned monthIndex = (5 * dayOfYear + 2) / 153;
    const unsigned day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    // Month index 0 is March, so indexes 10 and 11 are January and February.
    const unsigned month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    const std::int64_t year = static_cast<std::int64_t>(yearOfEra) + era * 400;
    // January and February were counted in the March-based year before, hence the increment.
    return {month <= 2 ? year + 1 : year, month, day};
}

// month must be 1 … 12 or the table read goes out of range; parseISO8601 checks the month before
// it calls this. For example, 1900 is not a leap year and 2000 is.
constexpr unsigned daysInMonth(std::int64_t year, unsigned month) {
    constexpr unsigned lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : lengths[month - 1];
}

// Reads exactly `count` decimal digits at `pos`, advancing it.
std::optional<unsigned> digits(std::string_view text, std::size_t& pos, std::size_t count) {
    // The check avoids unsigned wrap-around, so a pos past the end fails. No sign is accepted, so
    // "-1" fails.
    if (pos > text.size() || text.size() - pos < count) return std::nullopt;
    unsigned value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char c = text[pos + i];
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    pos += count;
    return value;
}

bool expect(std::string_view text, std::size_t& pos, char wanted) {
    if (pos >= text.size() || text[pos] != wanted) return false;
    ++pos;
    return true;
}

} // namespace

// A real is returned as it is and an integer is converted to double; any other kind of value gives
// nullopt.
std::optional<double> PropertyValue::number() const {
    if (const auto* value = real()) return *value;
    if (const auto* value = integer()) return static_cast<double>(*value);
    return std::nullopt;
}

// A real counts only when it is finite, has no fraction and lies in −2^63 … 2^63 − 1. For example,
// 3.0 gives 3, while 3.5 and NaN give nullopt.
std::optional<std::int64_t> PropertyValue::exactInteger() const {
    if (const auto* value = integer()) return *value;
    if (const auto* value = real()) {
        // 2^63 is exactly representable; anything at or beyond it does not fit.
        constexpr double limit = 9223372036854775808.0;
        if (std::isfinite(*value) && std::trunc(*value) == *value && *value >= -limit &&
            *value < limit)
            return static_cast<std::int64_t>(*value);
    }
    return std::nullopt;
}

std::string formatISO8601(PropertyValue::Date date) {
    const auto sinceEpoch = std::chrono::duration_cast<Nanoseconds>(date.time_since_epoch());
    // floor rather than truncation keeps the in-day part non-negative before 1970. One nanosecond
    // before the epoch gives day −1 (1969-12-31) and an in-day part of 86399.999999999 seconds,
    // printed as 23:59:59.999999999Z.
    const auto days = std::chrono::floor<Days>(sinceEpoch);
    const auto inDay = sinceEpoch - days;
    const Civil civil = civilFromDays(days.count());
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(inDay).count();
    const auto fraction = (inDay - std::chrono::seconds(seconds)).count();

    char buffer[64];
    // The output is always UTC with all nine fraction digits, a form that parseISO8601 accepts.
    std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02uT%02lld:%02lld:%02lld.%09lldZ",
                  static_cast<long long>(civil.year), civil.month, civil.day,
                  static_cast<long long>(seconds / 3600), static_cast<long long>(seconds / 60 % 60),
                  static_cast<long long>(seconds % 60), static_cast<long long>(fraction));
    return buffer;
}

// Only YYYY-MM-DDTHH:MM:SS is accepted, then an optional fraction of at least one digit, then Z or
// ±HH:MM. A lowercase t, a missing zone, second 60 or trailing text gives nullopt.
std::optional<PropertyValue::Date> parseISO8601(std::string_view text) {
    std::size_t pos = 0;
    const auto year = digits(text, pos, 4);
    if (!year || !expect(text, pos, '-')) return std::nullopt;
    const auto month = digits(text, pos, 2);
    if (!month || *month < 1 || *month > 12 || !expect(text, pos, '-')) return std::nullopt;
    const auto day = digits(text, pos, 2);
    // The day is checked against the length of its month, so 2023-02-29 fails and 2024-02-29
    // passes.
    if (!day || *day < 1 || *day > daysInMonth(*year, *month)) return std::nullopt;
    if (!expect(text, pos, 'T')) return std::nullopt;
    const auto hour = digits(text, pos, 2);
    if (!hour || *hour > 23 || !expect(text, pos, ':')) return std::nullopt;
    const auto minute = digits(text, pos, 2);
    if (!minute || *minute > 59 || !expect(text, pos, ':')) return std::nullopt;
    const auto second = digits(text, pos, 2);
    if (!second || *second > 59) return std::nullopt;

    std::int64_t nanoseconds = 0;
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        std::size_t count = 0;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            // Digits beyond the ninth are finer than the clock can hold and are dropped.
            if (count < 9) nanoseconds = nanoseconds * 10 + (text[pos] - '0');
            ++count;
            ++pos;
        }
        if (count == 0) return std::nullopt;
        // Fewer than nine digits are scaled up, so .5 becomes 500000000 ns.
        for (std::size_t i = count; i < 9; ++i)
            nanoseconds *= 10;
    }

    std::int64_t offsetSeconds = 0;
    if (pos < text.size() && text[pos] == 'Z') {
        ++pos;
    } else if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        const bool behind = text[pos] == '-';
        ++pos;
        const auto offsetHours = digits(text, pos, 2);
        if (!offsetHours || *offsetHours > 23 || !expect(text, pos, ':')) return std::nullopt;
        const auto offsetMinutes = digits(text, pos, 2);
        if (!offsetMinutes || *offsetMinutes > 59) return std::nullopt;
        // The offset is subtracted below to reach UTC, so 10:00+02:00 becomes 08:00Z.
        offsetSeconds = static_cast<std::int64_t>(*offsetHours * 3600 + *offsetMinutes * 60);
        if (behind) offsetSeconds = -offsetSeconds;
    } else {
        return std::nullopt;
    }
    if (pos != text.size()) return std::nullopt;

    const std::int64_t seconds = daysFromCivil(*year, *month, *day) * 86400 + *hour * 3600 +
                                 *minute * 60 + *second - offsetSeconds;
    // The clock covers a limited span (about 1678 to 2262 with nanosecond ticks).
    using Clock = std::chrono::system_clock;
    // One second is kept inside each end of the clock's range, so converting to clock ticks and
    // then adding the fraction cannot overflow.
    constexpr auto maxSeconds =
        std::chrono::duration_cast<std::chrono::seconds>(Clock::duration::max()).count() - 1;
    constexpr auto minSeconds =
        std::chrono::duration_cast<std::chrono::seconds>(Clock::duration::min()).count() + 1;
    if (seconds > maxSeconds || seconds < minSeconds) return std::nullopt;

    // floor drops any part of the fraction that is finer than the clock's tick.
    return PropertyValue::Date(
        std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(seconds)) +
        std::chrono::floor<Clock::duration>(Nanoseconds(nanoseconds)));
}

} // namespace trevlin
