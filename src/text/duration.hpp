#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/error.hpp"

namespace orvex::text {

// A span of time as the usage report shows it: "25h3m", "1h0m", "45m", "0m". Hours and
// minutes are each truncated toward zero, there is no day unit and no seconds; a
// negative span has no hours and shows its minutes modulo 60 with their sign (minus 90
// minutes is "-30m").
std::string formatDuration(std::int64_t nanos);

// A span typed by the user the way Go writes one: "90s", "10m", "1h30m", "1.5h",
// "250ms", "0"; units ns, us (or µs), ms, s, m, h; an optional sign. An error for
// anything else, or a span past the 64-bit nanosecond range: `invalid duration "x"`.
Result<std::chrono::nanoseconds> parseDuration(std::string_view s);

}  // namespace orvex::text
