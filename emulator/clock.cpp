/*
 * Reads the wall clock and converts between epoch seconds, UTC text and written durations. The
 * functions share no state, and the parsers return nothing for text they do not accept instead of
 * throwing.
 */
#include "clock.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>

namespace orvex::emulator {

std::int64_t nowSeconds() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

std::int64_t nowMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string rfc3339(std::int64_t seconds) {
    std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return buf;
}

std::optional<std::int64_t> parseDay(const std::string& text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
        return std::nullopt;
    }
    // Checked before std::stoi, which would throw on letters and would accept a sign or leading
    // spaces.
    for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 8u, 9u}) {
        if (text[i] < '0' || text[i] > '9') {
            return std::nullopt;
        }
    }
    int y = std::stoi(text.substr(0, 4));
    unsigned m = static_cast<unsigned>(std::stoi(text.substr(5, 2)));
    unsigned d = static_cast<unsigned>(std::stoi(text.substr(8, 2)));
    std::chrono::year_month_day ymd{std::chrono::year{y}, std::chrono::month{m},
                                    std::chrono::day{d}};
    // Rejects days the calendar lacks: 2025-02-29 fails here, 2024-02-29 passes.
    if (!ymd.ok()) {
        return std::nullopt;
    }
    return std::chrono::sys_days{ymd}.time_since_epoch().count() * 86400LL;
}

std::optional<std::int64_t> parseDurationMs(const std::string& text) {
    if (text == "0") {
        return 0;
    }
    // "ms" must come before "m": otherwise "500ms" would match as minutes and leave a stray "s"
    // that fails the next round.
    constexpr std::pair<const char*, double> kUnits[] = {
        {"ms", 1}, {"h", 3600000}, {"m", 60000}, {"s", 1000}};
    double total = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        // The position just after the number, where its unit must start. With npos the text ends
        // without a unit, and it is refused before compare is called with that position.
        std::size_t digits = text.find_first_not_of("0123456789.", at);
        std::string number = text.substr(at, digits == std::string::npos ? digits : digits - at);
        if (number.empty() || number == "." || number.find('.') != number.rfind('.') ||
            number.size() > 12 || digits == std::string::npos) {
            return std::nullopt;
        }
        const std::pair<const char*, double>* unit = nullptr;
        for (const auto& u : kUnits) {
            if (text.compare(digits, std::strlen(u.first), u.first) == 0) {
                unit = &u;
                break;
            }
        }
        if (unit == nullptr) {
            return std::nullopt;
        }
        // Parts add up, whatever their order: "1m30s" gives 60000 + 30000 = 90000.
        total += std::strtod(number.c_str(), nullptr) * unit->second;
        at = digits + std::strlen(unit->first);
    }
    // Empty text skips the loop and is caught here. The upper bound also keeps the cast below
    // within range.
    if (text.empty() || total > 1e12) {
        return std::nullopt;
    }
    // Rounds to the nearest millisecond: "1.5ms" becomes 2.
    return static_cast<std::int64_t>(total + 0.5);
}

}  // namespace orvex::emulator
