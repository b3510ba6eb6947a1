#pragma once

#include <chrono>
#include <cstdint>

namespace orvex::text {

// A point in time as seconds and nanoseconds since 1970-01-01 00:00:00 UTC.
struct UnixTime {
    std::int64_t seconds = 0;
    std::int32_t nanos = 0;  // 0 to 999,999,999, also before 1970

    static UnixTime from(std::chrono::system_clock::time_point t);
    static UnixTime now() { return from(std::chrono::system_clock::now()); }
};

// end - start in nanoseconds. A difference beyond the range of 64 bits (about 292 years
// either way) gives the nearest limit instead of wrapping around.
std::int64_t nanosBetween(UnixTime start, UnixTime end);

}  // namespace orvex::text
