/*
 * Reads RFC 3339 timestamps into calendar fields, converts those to Unix time and prints them back
 * as plain dates and times. Parsing goes left to right in three steps: the fixed-width date and
 * time, an optional fraction that is cut off the front of the remainder, then an offset that must
 * match all that is left. The fields keep the wall clock as written; the offset is applied only in
 * the conversion to Unix time.
 */
#include "text/rfc3339.hpp"

#include "text/calendar.hpp"

namespace orvex::text {

namespace {

// "2006-01-02T15:04:05", the part every timestamp starts with.
constexpr size_t kDateTimeSize = 19;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool parseDateTime(std::string_view s, Timestamp& t) {
    // The length is tested first, so the fixed positions below exist.
    if (s.size() < kDateTimeSize || s[4] != '-' || s[7] != '-' || (s[10] != 'T' && s[10] != 't') ||
        s[13] != ':' || s[16] != ':') {
        return false;
    }
    // The order matters: each field is read before the range tests at the end of the chain use it.
    return readDigits(s, 0, 4, t.year) && readDigits(s, 5, 2, t.month) &&
           readDigits(s, 8, 2, t.day) && readDigits(s, 11, 2, t.hour) &&
           readDigits(s, 14, 2, t.minute) && readDigits(s, 17, 2, t.second) && t.day >= 1 &&
           t.day <= daysInMonth(t.year, t.month) && t.hour <= 23 && t.minute <= 59 &&
           t.second <= 59;
}

// ".123456789": at least one digit; digits past the ninth are dropped, not rounded.
void parseFraction(std::string_view& rest, Timestamp& t) {
    // Without a digit after the point nothing is consumed, so parseOffset meets the point and
    // rejects a text ending in ".Z".
    if (rest.size() < 2 || rest[0] != '.' || !isDigit(rest[1])) {
        return;
    }
    size_t end = 1;
    int nanos = 0;
    int scale = 100'000'000;
    // ".5" gives 500000000. After the ninth digit scale is 0, so further digits are consumed but
    // add nothing, and nanos cannot overflow.
    for (; end < rest.size() && isDigit(rest[end]); ++end) {
        nanos += (rest[end] - '0') * scale;
        scale /= 10;
    }
    t.nanosecond = nanos;
    rest.remove_prefix(end);
}

// "Z" or "+hh:mm"/"-hh:mm", and nothing after it.
bool parseOffset(std::string_view rest, Timestamp& t) {
    if (rest == "Z" || rest == "z") {
        t.offsetSeconds = 0;
        return true;
    }
    int hours = 0;
    int minutes = 0;
    if (rest.size() != 6 || (rest[0] != '+' && rest[0] != '-') || rest[3] != ':' ||
        !readDigits(rest, 1, 2, hours) || !readDigits(rest, 4, 2, minutes) || hours > 23 ||
        minutes > 59) {
        return false;
    }
    // The sign covers hours and minutes together: "-05:30" gives -19800.
    t.offsetSeconds = (hours * 60 + minutes) * 60 * (rest[0] == '-' ? -1 : 1);
    return true;
}

// Zero-fills on the left: 7 in two digits gives "07". A value wider than `digits` would lose its
// leading digits.
void appendPadded(std::string& out, int value, int digits) {
    std::string text(static_cast<size_t>(digits), '0');
    for (int i = digits - 1; i >= 0 && value > 0; --i, value /= 10) {
        text[static_cast<size_t>(i)] = static_cast<char>('0' + value % 10);
    }
    out += text;
}

}  // namespace

UnixTime Timestamp::unix() const {
    // A clock east of UTC runs ahead, so its offset is subtracted: 10:30 at +05:30 is 05:00 UTC.
    const std::int64_t seconds = daysFromCivil(year, month, day) * 86400 + hour * 3600 +
                                 minute * 60 + second - offsetSeconds;
    return {seconds, nanosecond};
}

std::optional<Timestamp> parseRFC3339(std::string_view s) {
    Timestamp t;
    if (!parseDateTime(s, t)) {
        return std::nullopt;
    }
    std::string_view rest = s.substr(kDateTimeSize);
    // Must run before parseOffset, which accepts nothing but the offset itself.
    parseFraction(rest, t);
    if (!parseOffset(rest, t)) {
        return std::nullopt;
    }
    return t;
}

std::string formatDate(const Timestamp& t) {
    std::string out;
    appendPadded(out, t.year, 4);
    out += '-';
    appendPadded(out, t.month, 2);
    out += '-';
    appendPadded(out, t.day, 2);
    return out;
}

std::string formatDateHourMinute(const Timestamp& t) {
    std::string out = formatDate(t);
    out += ' ';
    appendPadded(out, t.hour, 2);
    out += ':';
    appendPadded(out, t.minute, 2);
    return out;
}

// Fraction and offset are not shown, so different instants can print alike.
std::string formatDateTime(const Timestamp& t) {
    std::string out = formatDateHourMinute(t);
    out += ':';
    appendPadded(out, t.second, 2);
    return out;
}

}  // namespace orvex::text
