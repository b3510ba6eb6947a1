#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "text/unix_time.hpp"

namespace orvex::text {

// A time as an RFC 3339 text writes it: the wall clock in the text's own offset. The
// default value is 0001-01-01 00:00:00 UTC, which reports show for a time that was
// unreadable.
struct Timestamp {
    int year = 1;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int nanosecond = 0;
    int offsetSeconds = 0;  // east of UTC: +05:30 is 19800

    UnixTime unix() const;
};

// Reads "2024-01-15T10:30:00Z", "2024-01-15t10:30:00.123456789z" or
// "2024-01-15T10:30:00+05:30". Fractional seconds may have any number of digits (the
// ones past nanoseconds are dropped). Dates must exist, times lie within 00:00:00 to
// 23:59:59, offsets within -23:59 to +23:59, and nothing may follow.
std::optional<Timestamp> parseRFC3339(std::string_view s);

// The wall clock of the timestamp's own offset, never the local time zone's.
std::string formatDate(const Timestamp& t);            // 2006-01-02
std::string formatDateHourMinute(const Timestamp& t);  // 2006-01-02 15:04
std::string formatDateTime(const Timestamp& t);        // 2006-01-02 15:04:05

}  // namespace orvex::text
