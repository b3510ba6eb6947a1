// libFuzzer target: arbitrary bytes as the timestamps of usage records and as the dates
// of `usage --since/--until`. The input is two texts cut at the first NUL byte: a start
// and an end.
//
// The RFC 3339 reader accepts exactly the texts a separate reading of the format
// accepts (a regular expression and the calendar of <chrono>), with the same fields. What
// it reads prints back, through the report's own date and time forms, as a timestamp
// that reads to the same instant and offset. A YYYY-MM-DD date is accepted exactly when
// it is a real calendar date. The usage report of a running and a finished record shows
// their start and the durations worked out from <chrono>, unreadable times standing as
// 0001-01-01 00:00 UTC with the saturated durations they give.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "client/records/catalogue.hpp"
#include "commands/usage.hpp"
#include "text/calendar.hpp"
#include "text/duration.hpp"
#include "text/rfc3339.hpp"

namespace {

using orvex::text::Timestamp;
__extension__ typedef __int128 Wide;

int number(const std::csub_match& m) { return m.matched ? std::stoi(m.str()) : 0; }

bool realDate(int y, int m, int d) {
    using namespace std::chrono;
    return year_month_day{year{y}, month{static_cast<unsigned>(m)}, day{static_cast<unsigned>(d)}}
        .ok();
}

// The format read afresh: the fields of a timestamp, or nothing.
std::optional<Timestamp> reference(std::string_view s) {
    static const std::regex kFormat(
        "([0-9]{4})-([0-9]{2})-([0-9]{2})[Tt]([0-9]{2}):([0-9]{2}):([0-9]{2})"
        "(\\.[0-9]+)?(?:[Zz]|([-+])([0-9]{2}):([0-9]{2}))");
    std::cmatch m;
    if (!std::regex_match(s.begin(), s.end(), m, kFormat)) return std::nullopt;
    Timestamp t{number(m[1]), number(m[2]), number(m[3]), number(m[4]), number(m[5]), number(m[6])};
    if (m[7].matched) {
        std::string digits = m[7].str().substr(1, 9);
        digits.resize(9, '0');
        t.nanosecond = std::stoi(digits);
    }
    const int offsetHours = number(m[9]);
    const int offsetMinutes = number(m[10]);
    t.offsetSeconds = (offsetHours * 3600 + offsetMinutes * 60) * (m[8].str() == "-" ? -1 : 1);
    if (!realDate(t.year, t.month, t.day) || t.hour > 23 || t.minute > 59 || t.second > 59 ||
        offsetHours > 23 || offsetMinutes > 59) {
        return std::nullopt;
    }
    return t;
}

bool sameFields(const Timestamp& a, const Timestamp& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
           a.minute == b.minute && a.second == b.second && a.nanosecond == b.nanosecond &&
           a.offsetSeconds == b.offsetSeconds;
}

// Nanoseconds since 1970 by <chrono>'s calendar.
Wide instant(const Timestamp& t) {
    using namespace std::chrono;
    const sys_days days{year_month_day{year{t.year}, month{static_cast<unsigned>(t.month)},
                                       day{static_cast<unsigned>(t.day)}}};
    const Wide seconds = Wide(days.time_since_epoch().count()) * 86400 + t.hour * 3600 +
                         t.minute * 60 + t.second - t.offsetSeconds;
    return seconds * 1'000'000'000 + t.nanosecond;
}

std::int64_t saturated(Wide nanos) {
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    return nanos > kMax ? kMax : nanos < kMin ? kMin : static_cast<std::int64_t>(nanos);
}

// The timestamp again as RFC 3339, its date and time taken from the report's forms.
std::string printBack(const Timestamp& t) {
    std::string s = orvex::text::formatDateTime(t);
    s[10] = 'T';
    char tail[32];
    const int offset = t.offsetSeconds < 0 ? -t.offsetSeconds : t.offsetSeconds;
    std::snprintf(tail, sizeof tail, ".%09d%c%02d:%02d", t.nanosecond,
                  t.offsetSeconds < 0 ? '-' : '+', offset / 3600, offset / 60 % 60);
    return s + tail;
}

void checkTimestamp(std::string_view s) {
    const auto parsed = orvex::text::parseRFC3339(s);
    const auto want = reference(s);
    if (parsed.has_value() != want.has_value() || (parsed && !sameFields(*parsed, *want))) {
        std::abort();
    }
    if (!parsed) return;
    const std::string text = printBack(*parsed);
    const auto again = orvex::text::parseRFC3339(text);
    if (!again || !sameFields(*again, *parsed)) std::abort();
    const std::string date = orvex::text::formatDate(*parsed);
    if (date != text.substr(0, 10) || !orvex::text::isCalendarDate(date) ||
        orvex::text::formatDateHourMinute(*parsed) !=
            orvex::text::formatDateTime(*parsed).substr(0, 16)) {
        std::abort();
    }
    const orvex::text::UnixTime unix = parsed->unix();
    if (Wide(unix.seconds) * 1'000'000'000 + unix.nanos != instant(*parsed)) std::abort();
}

void checkCalendarDate(std::string_view s) {
    static const std::regex kDate("([0-9]{4})-([0-9]{2})-([0-9]{2})");
    std::cmatch m;
    const bool want = std::regex_match(s.begin(), s.end(), m, kDate) &&
                      realDate(number(m[1]), number(m[2]), number(m[3]));
    if (orvex::text::isCalendarDate(s) != want) std::abort();
    if (!want) return;
    const auto midnight = orvex::text::parseRFC3339(std::string(s) + "T00:00:00Z");
    if (!midnight || orvex::text::formatDate(*midnight) != s) std::abort();
}

void checkReport(const std::string& start, const std::string& end) {
    orvex::client::ListUsageResponse usage;
    usage.Records = std::vector<orvex::client::UsageRecordResponse>{
        {.VMID = "vm-run", .TierID = "t", .StartTime = start},
        {.VMID = "vm-done", .TierID = "t", .StartTime = start, .EndTime = end},
    };
    usage.Count = 2;
    const Timestamp startTime = reference(start).value_or(Timestamp{});
    const Timestamp endTime = reference(end).value_or(Timestamp{});
    const orvex::text::UnixTime now{1'767'225'600, 250'000'000};  // 2026-01-01 00:00:00.25 UTC
    const Wide nowNanos = Wide(now.seconds) * 1'000'000'000 + now.nanos;

    std::ostringstream out;
    orvex::commands::printUsageReport(usage, now, out);
    const std::string report = out.str();
    const std::string shownStart = orvex::text::formatDateHourMinute(startTime);
    const std::string running =
        orvex::text::formatDuration(saturated(nowNanos - instant(startTime))) + " (running)";
    const std::string finished =
        orvex::text::formatDuration(saturated(instant(endTime) - instant(startTime)));
    const auto row = [&](std::string_view vm, std::string_view rest) {
        const size_t at = report.find(std::string(vm) + " ");
        if (at == std::string::npos) return false;
        const std::string line = report.substr(at, report.find('\n', at) - at);
        return line.find(" " + shownStart + " ") != std::string::npos &&
               line.find(" " + std::string(rest) + " ") != std::string::npos;
    };
    if (!row("vm-run", running) || !row("vm-done", finished) ||
        !report.ends_with("Total: 2 record(s), 0.00 OCUs consumed\n")) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t cut = std::min(input.find('\0'), input.size());
    const std::string start(input.substr(0, cut));
    const std::string end(cut < input.size() ? input.substr(cut + 1) : std::string_view());
    checkTimestamp(start);
    checkTimestamp(end);
    checkCalendarDate(start);
    checkReport(start, end);
    return 0;
}
