/*
 * Splits clock times into whole seconds plus nanoseconds, and subtracts two such times with
 * clamping.
 */
#include "text/unix_time.hpp"

#include <limits>

namespace orvex::text {

namespace {

constexpr std::int64_t kNanosPerSecond = 1'000'000'000;

__extension__ typedef __int128 Wide;

}  // namespace

UnixTime UnixTime::from(std::chrono::system_clock::time_point t) {
    const auto nanos =
        std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
    std::int64_t seconds = nanos / kNanosPerSecond;
    std::int64_t rest = nanos % kNanosPerSecond;
    // Division truncates toward zero, so times before the epoch borrow a second: -1 ns becomes -1
    // s and 999999999 ns.
    if (rest < 0) {
        seconds -= 1;
        rest += kNanosPerSecond;
    }
    return {seconds, static_cast<std::int32_t>(rest)};
}

std::int64_t nanosBetween(UnixTime start, UnixTime end) {
    // Widened first, because the scaled difference in seconds can exceed 64 bits.
    const Wide diff =
        (Wide(end.seconds) - start.seconds) * kNanosPerSecond + (Wide(end.nanos) - start.nanos);
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    // Clamped while still wide, since the final cast would lose the high bits.
    if (diff > kMax) {
        return kMax;
    }
    if (diff < kMin) {
        return kMin;
    }
    return static_cast<std::int64_t>(diff);
}

}  // namespace orvex::text
