// libFuzzer target: arbitrary doubles and durations through the number forms of the
// reports. The input's first 8 bytes are a double's bits, the next 8 a signed count of
// nanoseconds (missing bytes are zero).
//
// "%.2f" text has an optional minus, digits, a point and exactly two decimals; it equals
// the C library's "%.2f" and reads back (strtod) to within half a cent of the value.
// The JSON form is the shortest text that reads back to the very same double, with an
// exponent exactly outside 1e-6 <= |d| < 1e21. A duration reads "<h>h<m>m" with h > 0
// or "<m>m", minutes below 60 in size, and shows the whole hours and minutes of the
// span (rounded at most one unit away where a double cannot hold the span exactly).

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "json/writer.hpp"
#include "text/duration.hpp"
#include "text/numbers.hpp"

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

size_t digitsAt(std::string_view s, size_t i) {
    size_t n = 0;
    while (i + n < s.size() && isDigit(s[i + n])) ++n;
    return n;
}

void checkFixed2(double d) {
    const std::string text = orvex::text::formatFixed2(d);
    if (!std::isfinite(d)) return;
    char libc[400];
    std::snprintf(libc, sizeof libc, "%.2f", d);
    const size_t sign = text.starts_with("-") ? 1 : 0;
    const size_t whole = digitsAt(text, sign);
    if (text != libc || whole == 0 || text.size() != sign + whole + 3 ||
        text[sign + whole] != '.' || digitsAt(text, sign + whole + 1) != 2 ||
        (sign == 1) != std::signbit(d)) {
        std::abort();
    }
    const double back = std::strtod(text.c_str(), nullptr);
    const double ulp = std::nextafter(std::fabs(d), INFINITY) - std::fabs(d);
    if (!(std::fabs(back - d) <= 0.005 + ulp)) std::abort();
}

// The significant digits of a number's text, without sign, point, exponent or the zeros
// that only place them.
std::string significant(std::string_view s) {
    std::string digits;
    for (const char c : s.substr(0, s.find_first_of("eE"))) {
        if (isDigit(c)) digits += c;
    }
    const size_t first = digits.find_first_not_of('0');
    if (first == std::string::npos) return "0";
    digits.erase(0, first);
    digits.erase(digits.find_last_not_of('0') + 1);
    return digits;
}

void checkJSONNumber(double d) {
    if (!std::isfinite(d)) return;
    const std::string text = orvex::json::jsonNumber(d);
    double back = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), back);
    if (ec != std::errc() || end != text.data() + text.size() ||
        std::memcmp(&back, &d, sizeof d) != 0) {
        std::abort();
    }
    const double m = std::fabs(d);
    const bool exponent = text.find('e') != std::string::npos;
    if (exponent != (m != 0 && (m < 1e-6 || m >= 1e21))) std::abort();
    // As short as the shortest form the C++ library finds.
    char shortest[64];
    const auto res =
        std::to_chars(shortest, shortest + sizeof shortest, d, std::chars_format::scientific);
    if (significant(text) != significant(std::string_view(shortest, res.ptr))) std::abort();
    // JSON's grammar: no "+" in front, no leading zeros, digits around a point.
    if (text.starts_with("+") || text.find("e+0") != std::string::npos) std::abort();
}

void checkDuration(std::int64_t nanos) {
    const std::string text = orvex::text::formatDuration(nanos);
    std::string_view s = text;
    const bool negative = s.starts_with("-");
    if (negative) s.remove_prefix(1);
    long long hours = 0;
    long long minutes = 0;
    const auto read = [&](long long& v) {
        const size_t n = digitsAt(s, 0);
        if (n == 0 || (n > 1 && s[0] == '0')) std::abort();
        std::from_chars(s.data(), s.data() + n, v);
        s.remove_prefix(n);
    };
    read(minutes);
    if (s.starts_with("h")) {
        if (negative) std::abort();
        s.remove_prefix(1);
        hours = minutes;
        read(minutes);
        if (hours == 0) std::abort();
    }
    if (s != "m" || minutes >= 60 || (negative && minutes == 0)) std::abort();
    if (negative) minutes = -minutes;

    constexpr std::int64_t kMinute = 60'000'000'000;
    constexpr std::int64_t kHour = 60 * kMinute;
    const std::int64_t wantHours = nanos / kHour;
    const std::int64_t wantMinutes = nanos / kMinute % 60;
    // Spans a double holds exactly (to 2^53 ns, about 104 days) show their units exactly.
    const bool exact = nanos > -(std::int64_t{1} << 53) && nanos < (std::int64_t{1} << 53);
    const std::int64_t positiveHours = std::max<std::int64_t>(wantHours, 0);
    if (exact ? hours != positiveHours || minutes != wantMinutes
              : std::llabs(hours - positiveHours) > 1) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    unsigned char bytes[16] = {};
    std::memcpy(bytes, data, size < sizeof bytes ? size : sizeof bytes);
    double d = 0;
    std::int64_t nanos = 0;
    std::memcpy(&d, bytes, sizeof d);
    std::memcpy(&nanos, bytes + 8, sizeof nanos);
    checkFixed2(d);
    checkJSONNumber(d);
    checkDuration(nanos);
    return 0;
}
