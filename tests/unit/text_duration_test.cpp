#include "text/duration.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace orvex::text {
namespace {

constexpr std::int64_t kSecond = 1'000'000'000;
constexpr std::int64_t kMinute = 60 * kSecond;
constexpr std::int64_t kHour = 60 * kMinute;

TEST(FormatDuration, HoursAndMinutesTruncated) {
    const struct {
        std::int64_t nanos;
        const char* want;
    } cases[] = {
        {0, "0m"},
        {30 * kSecond, "0m"},
        {59 * kSecond + 999'999'999, "0m"},
        {kMinute, "1m"},
        {45 * kMinute, "45m"},
        {59 * kMinute + 59 * kSecond, "59m"},
        {kHour, "1h0m"},
        {kHour - 1, "59m"},
        {61 * kMinute, "1h1m"},
        {25 * kHour + 3 * kMinute, "25h3m"},
        {1000 * kHour + 59 * kMinute + 59 * kSecond, "1000h59m"},
        // Negative spans have no hours: their minutes modulo 60 keep the sign.
        {-30 * kSecond, "0m"},
        {-kMinute, "-1m"},
        {-90 * kMinute, "-30m"},
        {-2 * kHour, "0m"},
        {-59 * kMinute, "-59m"},
        // The saturated limits of a time difference.
        {std::numeric_limits<std::int64_t>::max(), "2562047h47m"},
        {std::numeric_limits<std::int64_t>::min(), "-47m"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatDuration(c.nanos), c.want) << c.nanos;
    }
}

// Go's way of writing a span: terms of a number and a unit, summed; nothing else.
TEST(ParseDuration, GoStyleSpans) {
    const struct {
        const char* text;
        std::int64_t nanos;  // -1: refused
    } cases[] = {
        {"0", 0},
        {"90s", 90 * kSecond},
        {"10m", 10 * kMinute},
        {"1h30m", kHour + 30 * kMinute},
        {"1.5h", kHour + 30 * kMinute},
        {"250ms", 250'000'000},
        {"2us", 2000},
        {"+3s", 3 * kSecond},
        {"1m0.5s", kMinute + kSecond / 2},
        {"", -1},
        {"10", -1},
        {"s", -1},
        {".s", -1},
        {"1d", -1},
        {"1h 30m", -1},
        {"3000000h", -1},
    };
    for (const auto& c : cases) {
        auto d = parseDuration(c.text);
        if (c.nanos < 0) {
            ASSERT_FALSE(d.has_value()) << c.text;
            EXPECT_EQ(d.error().message(), std::string("invalid duration \"") + c.text + "\"");
        } else {
            ASSERT_TRUE(d.has_value()) << c.text;
            EXPECT_EQ(d->count(), c.nanos) << c.text;
        }
    }
    EXPECT_EQ(parseDuration("-2s")->count(), -2 * kSecond);
}

}  // namespace
}  // namespace orvex::text
