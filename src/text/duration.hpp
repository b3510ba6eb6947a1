#pragma once

#include <cstdint>
#include <string>

namespace orvex::text {

// A span of time as the usage report shows it: "25h3m", "1h0m", "45m", "0m". Hours and
// minutes are each truncated toward zero, there is no day unit and no seconds; a
// negative span has no hours and shows its minutes modulo 60 with their sign (minus 90
// minutes is "-30m").
std::string formatDuration(std::int64_t nanos);

}  // namespace orvex::text
