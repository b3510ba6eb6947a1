#include "text/duration.hpp"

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

}  // namespace

std::string formatDuration(std::int64_t nanos) {
    const auto hours = static_cast<std::int64_t>(inUnits(nanos, kNanosPerHour));
    const auto minutes = static_cast<std::int64_t>(inUnits(nanos, kNanosPerMinute)) % 60;
    if (hours > 0) {
        return std::to_string(hours) + "h" + std::to_string(minutes) + "m";
    }
    return std::to_string(minutes) + "m";
}

}  // namespace orvex::text
