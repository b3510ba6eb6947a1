#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace orvex::emulator {

// Seconds since the Unix epoch, wall clock.
std::int64_t nowSeconds();
// Milliseconds since the Unix epoch, wall clock: for the times long work takes.
std::int64_t nowMilliseconds();

// RFC 3339 text in UTC, e.g. 2026-01-15T10:00:00Z.
std::string rfc3339(std::int64_t seconds);

// Start of a YYYY-MM-DD day in UTC, or nothing when the text is not such a date.
std::optional<std::int64_t> parseDay(const std::string& text);

// Milliseconds in a duration written as orvex writes them: "0", or numbers with units,
// e.g. "2s", "1.5s", "500ms", "1m30s" (units h, m, s, ms); nothing when it is not one.
std::optional<std::int64_t> parseDurationMs(const std::string& text);

}  // namespace orvex::emulator
