#pragma once

#include <cstdint>
#include <string_view>

namespace orvex::text {

// Leap years of the proleptic Gregorian calendar: 2024 and 2000, not 2023 nor 1900.
bool isLeapYear(int year);

// Days in a month (1 to 12) of a year; 0 for a month outside that range.
int daysInMonth(int year, int month);

// Days from 1970-01-01 to a valid civil date, negative before it.
std::int64_t daysFromCivil(int year, int month, int day);

// Whether a text is exactly a real calendar date written YYYY-MM-DD, with nothing
// before or after it: 2024-02-29 is, 2023-02-29, 2026-1-5 and "2026-01-05 " are not.
bool isCalendarDate(std::string_view s);

// Reads the digits s[pos, pos+count) as a number; false when one of them is not a digit.
bool readDigits(std::string_view s, size_t pos, size_t count, int& value);

}  // namespace orvex::text
