#include "text/calendar.hpp"

#include <gtest/gtest.h>

namespace orvex::text {
namespace {

TEST(Calendar, AcceptsOnlyRealDatesWrittenYYYYMMDD) {
    const struct {
        const char* in;
        bool want;
    } cases[] = {
        {"2026-01-05", true},   {"2026-12-31", true},   {"2024-02-29", true},
        {"2000-02-29", true},   {"2025-02-29", false},  {"2023-02-29", false},
        {"1900-02-29", false},  {"2026-02-30", false},  {"2026-04-31", false},
        {"2026-13-01", false},  {"2026-00-01", false},  {"2026-01-00", false},
        {"2026-1-5", false},    {"2026/01/05", false},  {"2026-01-05T00:00", false},
        {" 2026-01-05", false}, {"2026-01-05 ", false}, {"", false},
        {"+026-01-05", false},  {"2026-01-3a", false},  {"20260105", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isCalendarDate(c.in), c.want) << c.in;
    }
}

TEST(Calendar, CountsDaysFromTheEpoch) {
    EXPECT_EQ(daysFromCivil(1970, 1, 1), 0);
    EXPECT_EQ(daysFromCivil(1969, 12, 31), -1);
    EXPECT_EQ(daysFromCivil(2000, 3, 1), 11017);
    EXPECT_EQ(daysFromCivil(1, 1, 1), -719162);
    // Every day of four centuries follows the one before it.
    std::int64_t expected = daysFromCivil(1900, 1, 1);
    for (int year = 1900; year < 2300; ++year) {
        for (int month = 1; month <= 12; ++month) {
            for (int day = 1; day <= daysInMonth(year, month); ++day) {
                ASSERT_EQ(daysFromCivil(year, month, day), expected)
                    << year << "-" << month << "-" << day;
                ++expected;
            }
        }
    }
}

}  // namespace
}  // namespace orvex::text
