// Property-list values: number kinds and the ISO-8601 form of dates.
#include "trevlin/PropertyValue.h"

#include <cmath>
#include <gtest/gtest.h>

namespace trevlin {
namespace {

using namespace std::chrono;

// An integer converts to a real freely, but a real yields an integer only when it is whole and
// fits. 700.5 has a fraction, 1e19 exceeds the largest signed 64-bit integer (about 9.22e18), and
// NaN is no number. Neither strings nor booleans count as numbers.
TEST(PropertyValue, NumbersCrossKindsOnlyWhenExact) {
    EXPECT_EQ(PropertyValue(700).number(), 700.0);
    EXPECT_EQ(PropertyValue(700.0).exactInteger(), 700);
    EXPECT_EQ(PropertyValue(700.5).exactInteger(), std::nullopt);
    EXPECT_EQ(PropertyValue(1e19).exactInteger(), std::nullopt);
    EXPECT_EQ(PropertyValue(std::nan("")).exactInteger(), std::nullopt);
    EXPECT_EQ(PropertyValue("700").number(), std::nullopt);
    EXPECT_EQ(PropertyValue(true).exactInteger(), std::nullopt);
    // Equality is by kind too: an integer is not the real of the same value.
    EXPECT_NE(PropertyValue(1), PropertyValue(1.0));
    // 4000000000 does not fit a signed 32-bit int, yet the value is still held as the integer
    // kind.
    EXPECT_EQ(PropertyValue(std::uint32_t{4000000000u}).integer() != nullptr, true);
}

TEST(ISO8601, FormatsUtcWithNanoseconds) {
    const auto date = sys_days(year(2024) / 2 / 29) + hours(23) + minutes(5) + seconds(7) +
                      nanoseconds(120'000'009);
    // Nine fraction digits keep nanosecond precision, and the time is written in UTC with a Z
    // suffix.
    EXPECT_EQ(formatISO8601(date), "2024-02-29T23:05:07.120000009Z");
    // For a time half a second before a whole second, just before the epoch, the output must show
    // 59 seconds and a positive .5 fraction, not a negative one.
    EXPECT_EQ(
        formatISO8601(sys_days(year(1969) / 12 / 31) + hours(23) + seconds(59) + milliseconds(500)),
        "1969-12-31T23:00:59.500000000Z");
}

TEST(ISO8601, ParsesWhatItFormatsAndCommonVariants) {
    const auto base = sys_days(year(2024) / 5 / 1) + hours(12) + minutes(34) + seconds(56);
    // Fractions of any length are accepted, and here the digits past the ninth leave the result
    // unchanged. Numeric offsets are subtracted to reach UTC: 14:34 at +02:00 and 10:04 at -02:30
    // are both 12:34 UTC.
    const struct {
        const char* text;
        system_clock::time_point expected;
    } cases[] = {
        {"2024-05-01T12:34:56Z", base},
        {"2024-05-01T12:34:56.5Z", base + milliseconds(500)},
        {"2024-05-01T12:34:56.123456789Z", base + nanoseconds(123456789)},
        {"2024-05-01T12:34:56.1234567891234Z", base + nanoseconds(123456789)},
        {"2024-05-01T14:34:56+02:00", base},
        {"2024-05-01T10:04:56-02:30", base},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseISO8601(c.text), c.expected);
    }
    const auto now = system_clock::now();
    // Formatting keeps every digit of the system clock, so a round trip through text returns the
    // exact same time point.
    EXPECT_EQ(parseISO8601(formatISO8601(now)), now);
}

TEST(ISO8601, RejectsMalformedAndImpossibleDates) {
    // Each of these must be rejected: missing time or zone, a space separator, a leap day in a
    // common year, month 13, April 31, hour 24 and minute 60. So must an empty fraction, trailing
    // text, an offset without a colon, the largest and smallest four-digit years, and full-width
    // digits.
    for (const char* text :
         {"", "2024-05-01", "2024-05-01T12:34:56", "2024-05-01 12:34:56Z", "2023-02-29T00:00:00Z",
          "2024-13-01T00:00:00Z", "2024-04-31T00:00:00Z", "2024-05-01T24:00:00Z",
          "2024-05-01T12:60:00Z", "2024-05-01T12:34:56.Z", "2024-05-01T12:34:56Zjunk",
          "2024-05-01T12:34:56+0200", "9999-12-31T23:59:59Z", "0001-01-01T00:00:00Z",
          "２０２４-05-01T00:00:00Z"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(parseISO8601(text), std::nullopt);
    }
}

} // namespace
} // namespace trevlin
