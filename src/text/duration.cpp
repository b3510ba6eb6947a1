#include "text/duration.hpp"

#include <array>
#include <limits>
#include <optional>

#include "text/quote.hpp"

namespace orvex::text {

namespace {

constexpr std::int64_t kNanosPerMinute = 60'000'000'000;
constexpr std::int64_t kNanosPerHour = 60 * kNanosPerMinute;

// The span in whole units as a double, the way a float conversion of it reads: whole
// units plus the rest as a fraction. Near the 64-bit limits the sum can round up to the
// next unit; that is the value shown, so it is kept.
double inUnits(std::int64_t nanos, std::int64_t unit) {
    const std::int64_t whole = nanos / unit;
    const std::int64_t rest = nanos % unit;
    return static_cast<double>(whole) + static_cast<double>(rest) / static_cast<double>(unit);
}

struct Unit {
    std::string_view name;
    std::int64_t nanos;
};

constexpr std::array kUnits{
    Unit{"ns", 1},
    Unit{"us", 1'000},
    Unit{"\u00b5s", 1'000},
    Unit{"ms", 1'000'000},
    Unit{"s", 1'000'000'000},
    Unit{"m", kNanosPerMinute},
    Unit{"h", kNanosPerHour},
};

// The unit at the front of s, the longest name first so "ms" is not read as "m".
std::optional<Unit> takeUnit(std::string_view& s) {
    std::optional<Unit> best;
    for (const Unit& u : kUnits) {
        if (s.starts_with(u.name) && (!best || u.name.size() > best->name.size())) best = u;
    }
    if (best) s.remove_prefix(best->name.size());
    return best;
}

// Digits at the front of s as a whole number, or nothing past the 64-bit range.
bool takeDigits(std::string_view& s, std::int64_t& value, int& count) {
    value = 0;
    count = 0;
    while (!s.empty() && s.front() >= '0' && s.front() <= '9') {
        const int digit = s.front() - '0';
        if (value > (std::numeric_limits<std::int64_t>::max() - digit) / 10) return false;
        value = value * 10 + digit;
        ++count;
        s.remove_prefix(1);
    }
    return true;
}

// One "<number><unit>" at the front of s, in nanoseconds.
std::optional<std::int64_t> takeTerm(std::string_view& s) {
    std::int64_t whole = 0;
    int wholeDigits = 0;
    if (!takeDigits(s, whole, wholeDigits)) return std::nullopt;
    double fraction = 0;
    int fractionDigits = 0;
    if (!s.empty() && s.front() == '.') {
        s.remove_prefix(1);
        double scale = 0.1;
        while (!s.empty() && s.front() >= '0' && s.front() <= '9') {
            fraction += (s.front() - '0') * scale;
            scale /= 10;
            ++fractionDigits;
            s.remove_prefix(1);
        }
    }
    if (wholeDigits == 0 && fractionDigits == 0) return std::nullopt;
    const std::optional<Unit> unit = takeUnit(s);
    if (!unit) return std::nullopt;
    if (whole > std::numeric_limits<std::int64_t>::max() / unit->nanos) return std::nullopt;
    const std::int64_t part =
        static_cast<std::int64_t>(fraction * static_cast<double>(unit->nanos));
    if (whole * unit->nanos > std::numeric_limits<std::int64_t>::max() - part) return std::nullopt;
    return whole * unit->nanos + part;
}

}  // namespace

Result<std::chrono::nanoseconds> parseDuration(std::string_view s) {
    const auto invalid = [&] { return fail("invalid duration " + quote(s)); };
    std::string_view rest = s;
    bool negative = false;
    if (!rest.empty() && (rest.front() == '-' || rest.front() == '+')) {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    if (rest == "0") return std::chrono::nanoseconds(0);
    if (rest.empty()) return invalid();
    std::int64_t total = 0;
    while (!rest.empty()) {
        const std::optional<std::int64_t> term = takeTerm(rest);
        if (!term || total > std::numeric_limits<std::int64_t>::max() - *term) return invalid();
        total += *term;
    }
    return std::chrono::nanoseconds(negative ? -total : total);
}

std::string formatDuration(std::int64_t nanos) {
    const auto hours = static_cast<std::int64_t>(inUnits(nanos, kNanosPerHour));
    const auto minutes = static_cast<std::int64_t>(inUnits(nanos, kNanosPerMinute)) % 60;
    if (hours > 0) {
        return std::to_string(hours) + "h" + std::to_string(minutes) + "m";
    }
    return std::to_string(minutes) + "m";
}

}  // namespace orvex::text
