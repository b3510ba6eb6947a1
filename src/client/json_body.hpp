#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "base/error.hpp"
#include "client/records/swarm.hpp"

namespace orvex::client {

// Request bodies as compact JSON. Strings are escaped as the --json output escapes them
// (<, >, & and U+2028/2029 as \u escapes, bytes that are not UTF-8 as \ufffd).

// A body built as a map: its members go out in sorted key order, but for those left out
// (std::monostate).
using BodyValue = std::variant<std::monostate, std::string, int64_t>;
using BodyMap = std::map<std::string, BodyValue>;
std::string encodeBody(const BodyMap& members);

// A member sent only when it is not empty, or only when it is above 0.
BodyValue unlessEmpty(const std::string& value);
BodyValue ifPositive(int64_t value);

// The request records: members in field order with their omission rules. Fails only on
// a value JSON cannot hold.
Result<std::string> encodeBody(const SpawnBatchOptions& opts);
Result<std::string> encodeBody(const SwarmRunOptions& opts);
Result<std::string> encodeBody(const ScatterOptions& opts);

// What a post without a body value sends (freeze and thaw).
inline constexpr std::string_view kNullBody = "null";

}  // namespace orvex::client
