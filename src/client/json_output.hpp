#pragma once

#include <ostream>

#include "base/error.hpp"
#include "client/records/catalogue.hpp"
#include "client/records/swarm.hpp"
#include "json/schema.hpp"

namespace orvex::client {

// Writes the --json document of a record to `out`: two-space indentation, members in
// field order with the record's omission rules, absent lists as null and empty ones as
// [], and a newline at the end. Members the reply had but the record does not know are
// gone. The document goes out in pieces as it is made, so it is never held whole. Fails
// only on a number JSON cannot hold (NaN, infinities), which a decoded reply never has,
// and then before anything is written.
Result<> writeJSON(std::ostream& out, const ListSwarmsResponse& r);
Result<> writeJSON(std::ostream& out, const SwarmResponse& r);
Result<> writeJSON(std::ostream& out, const JobStatusResponse& r);
Result<> writeJSON(std::ostream& out, const JobResultsResponse& r);
Result<> writeJSON(std::ostream& out, const JobResultItem& r);
Result<> writeJSON(std::ostream& out, const ListUsageResponse& r);
Result<> writeJSON(std::ostream& out, const UsageRecordResponse& r);

// The same for any record of the given description (json::jsonTypeOf), for the records
// that the layers above declare with their field tables.
Result<> writeJSONDocument(std::ostream& out, const json::JsonType& type, const void* record);

}  // namespace orvex::client
