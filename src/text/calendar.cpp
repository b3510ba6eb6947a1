/*
 * Works out Gregorian month lengths and day numbers with integer arithmetic alone, and accepts a
 * written date by reading its digits and then testing the day against its month's length.
 */
#include "text/calendar.hpp"

namespace orvex::text {

bool isLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

int daysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) {
        return 0;
    }
    return month == 2 && isLeapYear(year) ? 29 : kDays[month - 1];
}

// Counts in 400-year eras of 146097 days, with years starting in March so that the
// leap day falls at the end of a year.
std::int64_t daysFromCivil(int year, int month, int day) {
    const std::int64_t y = static_cast<std::int64_t>(year) - (month <= 2 ? 1 : 0);
    // Division truncates toward zero, so negative years are shifted first to round down: y = -1
    // gives era -1 and yearOfEra 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yearOfEra = y - era * 400;
    // Months count from March as 0, so April gives (153 + 2) / 5 = 31 days before it.
    const std::int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

bool readDigits(std::string_view s, size_t pos, size_t count, int& value) {
    if (pos + count > s.size()) {
        return false;
    }
    value = 0;
    for (size_t i = pos; i < pos + count; ++i) {
        if (s[i] < '0' || s[i] > '9') {
            return false;
        }
        value = value * 10 + (s[i] - '0');
    }
    return true;
}

bool isCalendarDate(std::string_view s) {
    int year = 0;
    int month = 0;
    int day = 0;
    // The length test comes first, keeping s[4] and s[7] in range; month 13 fails because its
    // length is 0.
    return s.size() == 10 && s[4] == '-' && s[7] == '-' && readDigits(s, 0, 4, year) &&
           readDigits(s, 5, 2, month) && readDigits(s, 8, 2, day) && day >= 1 &&
           day <= daysInMonth(year, month);
}

}  // namespace orvex::text
