/*
 * Pins down the two time helpers used for dates in requests and replies: parseDay turns a strict
 * YYYY-MM-DD text into seconds since 1970 at midnight UTC, and rfc3339 writes such seconds as
 * text. The accepted days are also written back, so the two functions check each other.
 */
#include <gtest/gtest.h>

#include "clock.hpp"

namespace orvex::emulator {
namespace {

TEST(ParseDay, GivesTheStartOfTheDayInUtc) {
    struct Case {
        const char* text;
        std::int64_t seconds;
    };
    // Includes leap days in 2000 and 2024, the day after one (86400 seconds later), and a day
    // before 1970, which has to come out negative.
    for (const Case& c : {Case{"1970-01-01", 0}, Case{"1970-01-02", 86400},
                          Case{"2026-01-15", 1768435200}, Case{"2000-02-29", 951782400},
                          Case{"2024-02-29", 1709164800}, Case{"2024-03-01", 1709251200},
                          Case{"2023-12-31", 1703980800}, Case{"1969-12-31", -86400}}) {
        auto day = parseDay(c.text);
        ASSERT_TRUE(day.has_value()) << c.text;
        EXPECT_EQ(*day, c.seconds) << c.text;
        EXPECT_EQ(rfc3339(*day), std::string(c.text) + "T00:00:00Z");
    }
}

TEST(ParseDay, RefusesWhatIsNotADate) {
    // Several texts have the right length and hyphens but a sign, a space or a letter among the
    // digits, which a lenient number parser could accept. The last one uses full-width digits,
    // which take several bytes each in UTF-8.
    for (const char* text : {"",
                             "2026-1-15",
                             "2026-01-5",
                             "26-01-15",
                             "2026/01/15",
                             "2026-01-15T00:00:00Z",
                             " 2026-01-15",
                             "2026-01-15 ",
                             "2026-00-10",
                             "2026-13-01",
                             "2026-01-00",
                             "2026-01-32",
                             "2026-04-31",
                             "2023-02-29",
                             "1900-02-29",
                             "2100-02-29",
                             "+026-01-15",
                             "2026-0a-15",
                             "2026--1-15",
                             "２０２６-01-15"}) {
        EXPECT_FALSE(parseDay(text).has_value()) << text;
    }
}

TEST(Rfc3339, WritesUtcWithSecondsAndZ) {
    EXPECT_EQ(rfc3339(0), "1970-01-01T00:00:00Z");
    // 2026-01-15 starts at 1768435200; 35999 seconds later is one second before ten.
    EXPECT_EQ(rfc3339(1768471199), "2026-01-15T09:59:59Z");
    EXPECT_EQ(rfc3339(951868799), "2000-02-29T23:59:59Z");
}

}  // namespace
}  // namespace orvex::emulator
