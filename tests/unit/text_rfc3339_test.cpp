#include "text/rfc3339.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>

namespace orvex::text {
namespace {

TEST(RFC3339, ReadsDateTimeFractionAndOffset) {
    const struct {
        const char* in;
        Timestamp want;
    } cases[] = {
        {"2024-01-15T10:30:00Z", {2024, 1, 15, 10, 30, 0, 0, 0}},
        {"2024-01-15t10:30:00z", {2024, 1, 15, 10, 30, 0, 0, 0}},
        {"2024-01-15T10:30:00.123456789Z", {2024, 1, 15, 10, 30, 0, 123456789, 0}},
        {"2024-01-15T10:30:00.5Z", {2024, 1, 15, 10, 30, 0, 500000000, 0}},
        {"2024-01-15T10:30:00.1234567891999Z", {2024, 1, 15, 10, 30, 0, 123456789, 0}},
        {"2024-01-15T10:30:00+05:30", {2024, 1, 15, 10, 30, 0, 0, 19800}},
        {"2024-01-15T10:30:00.25-08:00", {2024, 1, 15, 10, 30, 0, 250000000, -28800}},
        {"2024-01-15T10:30:00-00:00", {2024, 1, 15, 10, 30, 0, 0, 0}},
        {"2024-12-31T23:59:59+23:59", {2024, 12, 31, 23, 59, 59, 0, 86340}},
        {"2024-02-29T00:00:00Z", {2024, 2, 29, 0, 0, 0, 0, 0}},
        {"2000-02-29T00:00:00-23:59", {2000, 2, 29, 0, 0, 0, 0, -86340}},
    };
    for (const auto& c : cases) {
        const auto t = parseRFC3339(c.in);
        ASSERT_TRUE(t.has_value()) << c.in;
        EXPECT_EQ(t->year, c.want.year) << c.in;
        EXPECT_EQ(t->month, c.want.month) << c.in;
        EXPECT_EQ(t->day, c.want.day) << c.in;
        EXPECT_EQ(t->hour, c.want.hour) << c.in;
        EXPECT_EQ(t->minute, c.want.minute) << c.in;
        EXPECT_EQ(t->second, c.want.second) << c.in;
        EXPECT_EQ(t->nanosecond, c.want.nanosecond) << c.in;
        EXPECT_EQ(t->offsetSeconds, c.want.offsetSeconds) << c.in;
    }
}

TEST(RFC3339, RefusesWhatIsNotATimestamp) {
    const char* cases[] = {
        "",
        "2024-01-15",
        "2024-01-15T10:30Z",
        "2024-01-15T10:30:00",
        "2024-13-01T00:00:00Z",
        "2024-00-10T00:00:00Z",
        "2024-01-00T00:00:00Z",
        "2024-02-30T00:00:00Z",
        "2023-02-29T00:00:00Z",
        "1900-02-29T00:00:00Z",
        "2024-04-31T00:00:00Z",
        "2024-01-15T24:00:00Z",
        "2024-01-15T10:60:00Z",
        "2024-01-15T10:30:60Z",
        "2024-01-15T10:30:00Zjunk",
        "2024-01-15T10:30:00Z ",
        " 2024-01-15T10:30:00Z",
        "2024-01-15T10:30:00+05:30 ",
        "2024-01-15T10:30:00+24:00",
        "2024-01-15T10:30:00-24:00",
        "2024-01-15T10:30:00+05:60",
        "2024-01-15T10:30:00+0530",
        "2024-01-15T10:30:00+5:30",
        "2024-01-15T10:30:00+05",
        "2024-01-15 10:30:00Z",
        "2024-1-15T10:30:00Z",
        "2024-01-15T1a:30:00Z",
        "2024-01-15T10:30:00.Z",
        "2024-01-15T10:30:00,5Z",
        "2024-01-15T10:30:00.5",
        "+024-01-15T10:30:00Z",
    };
    for (const char* c : cases) {
        EXPECT_FALSE(parseRFC3339(c).has_value()) << c;
    }
}

TEST(RFC3339, ConvertsToUnixTime) {
    const struct {
        const char* in;
        std::int64_t seconds;
        std::int32_t nanos;
    } cases[] = {
        {"1970-01-01T00:00:00Z", 0, 0},
        {"2024-01-15T10:30:00Z", 1705314600, 0},
        {"2024-01-15T16:00:00+05:30", 1705314600, 0},
        {"2024-01-15T02:30:00.75-08:00", 1705314600, 750000000},
        {"1969-12-31T23:59:59.5Z", -1, 500000000},
        {"2000-03-01T00:00:00Z", 951868800, 0},
        {"0001-01-01T00:00:00Z", -62135596800, 0},
    };
    for (const auto& c : cases) {
        const auto t = parseRFC3339(c.in);
        ASSERT_TRUE(t.has_value()) << c.in;
        EXPECT_EQ(t->unix().seconds, c.seconds) << c.in;
        EXPECT_EQ(t->unix().nanos, c.nanos) << c.in;
    }
    EXPECT_EQ(Timestamp{}.unix().seconds, -62135596800);
}

TEST(RFC3339, PrintsTheWallClockOfItsOwnOffset) {
    const char* savedTZ = std::getenv("TZ");
    const std::string saved = savedTZ ? savedTZ : "";
    setenv("TZ", "Asia/Tokyo", 1);
    tzset();

    const auto t = parseRFC3339("2026-01-15T23:30:07.999-05:00");
    const auto early = parseRFC3339("2026-01-05T09:05:07+14:00");

    savedTZ ? setenv("TZ", saved.c_str(), 1) : unsetenv("TZ");
    tzset();
    ASSERT_TRUE(t && early);
    EXPECT_EQ(formatDate(*t), "2026-01-15");
    EXPECT_EQ(formatDateHourMinute(*t), "2026-01-15 23:30");
    EXPECT_EQ(formatDateTime(*t), "2026-01-15 23:30:07");
    EXPECT_EQ(formatDateTime(*early), "2026-01-05 09:05:07");
    EXPECT_EQ(formatDateHourMinute(Timestamp{}), "0001-01-01 00:00");
}

TEST(NanosBetween, SubtractsAndSaturates) {
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    const UnixTime now{1768500000, 123};
    const struct {
        UnixTime start, end;
        std::int64_t want;
    } cases[] = {
        {{100, 0}, {100 + 3660, 0}, 3660'000'000'000},
        {{0, 900'000'000}, {1, 100'000'000}, 200'000'000},
        {{1, 100'000'000}, {0, 900'000'000}, -200'000'000},
        {{0, 0}, {9223372036, 854775807}, kMax},
        {{0, 0}, {9223372036, 854775808}, kMax},
        {{0, 0}, {-9223372037, 145224192}, kMin},
        {{0, 0}, {-9223372037, 145224191}, kMin},
        {Timestamp{}.unix(), now, kMax},
        {now, Timestamp{}.unix(), kMin},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(nanosBetween(c.start, c.end), c.want) << c.start.seconds << " " << c.end.seconds;
    }
}

TEST(UnixTime, SplitsClockTimesIntoSecondsAndNanos) {
    using std::chrono::nanoseconds;
    using std::chrono::system_clock;
    const UnixTime before = UnixTime::from(system_clock::time_point(nanoseconds(-1)));
    EXPECT_EQ(before.seconds, -1);
    EXPECT_EQ(before.nanos, 999'999'999);
    const UnixTime after = UnixTime::from(system_clock::time_point(nanoseconds(1'500'000'000)));
    EXPECT_EQ(after.seconds, 1);
    EXPECT_EQ(after.nanos, 500'000'000);
}

}  // namespace
}  // namespace orvex::text
