#pragma once

#include <ostream>
#include <string>

#include "base/error.hpp"
#include "client/records/catalogue.hpp"
#include "client/records/swarm.hpp"

namespace orvex::client {

// The --json document of a record: two-space indentation, members in field order with
// the record's omission rules, absent lists as null and empty ones as [], and a newline
// at the end. Members the reply had but the record does not know are gone. Fails only on
// a number JSON cannot hold (NaN, infinities), which a decoded reply never has.
Result<std::string> toJSON(const ListSwarmsResponse& r);
Result<std::string> toJSON(const SwarmResponse& r);
Result<std::string> toJSON(const JobStatusResponse& r);
Result<std::string> toJSON(const JobResultsResponse& r);
Result<std::string> toJSON(const JobResultItem& r);
Result<std::string> toJSON(const ListUsageResponse& r);
Result<std::string> toJSON(const UsageRecordResponse& r);

// The same document written to `out` in pieces as it is made, so that it is never held
// whole. A number JSON cannot hold fails before anything is written.
Result<> writeJSON(std::ostream& out, const ListSwarmsResponse& r);
Result<> writeJSON(std::ostream& out, const SwarmResponse& r);
Result<> writeJSON(std::ostream& out, const JobStatusResponse& r);
Result<> writeJSON(std::ostream& out, const JobResultsResponse& r);
Result<> writeJSON(std::ostream& out, const JobResultItem& r);
Result<> writeJSON(std::ostream& out, const ListUsageResponse& r);
Result<> writeJSON(std::ostream& out, const UsageRecordResponse& r);

}  // namespace orvex::client
