/*
 * Instantiates writeJSON for the records listed, so that the JSON writer and the field tables are
 * compiled here and callers need only the declaration. Each instantiation walks its record twice
 * through the same field table: a first pass looks for a number JSON cannot hold, a second writes
 * to the stream. A record type missing from the list still compiles where it is written but fails
 * to link, unless another source instantiates it.
 */
#include "client/json_document.hpp"
#include "client/records/account.hpp"
#include "client/records/catalogue.hpp"
#include "client/records/projects.hpp"
#include "client/records/swarm.hpp"

namespace orvex::client {

// The service's records that a command writes as its --json document.
template Result<> writeJSON(std::ostream&, const SpawnBatchResponse&);
template Result<> writeJSON(std::ostream&, const SwarmRunResponse&);
template Result<> writeJSON(std::ostream&, const ScatterResponse&);
template Result<> writeJSON(std::ostream&, const SwarmDeleteResponse&);
template Result<> writeJSON(std::ostream&, const ListSwarmsResponse&);
template Result<> writeJSON(std::ostream&, const SwarmResponse&);
template Result<> writeJSON(std::ostream&, const JobStatusResponse&);
template Result<> writeJSON(std::ostream&, const JobResultsResponse&);
template Result<> writeJSON(std::ostream&, const JobResultItem&);
template Result<> writeJSON(std::ostream&, const ListUsageResponse&);
template Result<> writeJSON(std::ostream&, const UsageRecordResponse&);
template Result<> writeJSON(std::ostream&, const ListProjectsResponse&);
template Result<> writeJSON(std::ostream&, const ProjectResponse&);
template Result<> writeJSON(std::ostream&, const ListKeysResponse&);
template Result<> writeJSON(std::ostream&, const CreateKeyResponse&);
template Result<> writeJSON(std::ostream&, const ListSSHKeysResponse&);
template Result<> writeJSON(std::ostream&, const SSHKeyResponse&);
template Result<> writeJSON(std::ostream&, const ListBlueprintsResponse&);
template Result<> writeJSON(std::ostream&, const BlueprintResponse&);
template Result<> writeJSON(std::ostream&, const ListTiersResponse&);
template Result<> writeJSON(std::ostream&, const TierResponse&);
// The listing held whole. ListVMsStream has no line here, since its items are gone once handed on;
// JSONItems writes that document.
template Result<> writeJSON(std::ostream&, const ListVMsResponse&);
template Result<> writeJSON(std::ostream&, const VMResponse&);
template Result<> writeJSON(std::ostream&, const SpawnVMResponse&);
template Result<> writeJSON(std::ostream&, const FreezeVMResponse&);
template Result<> writeJSON(std::ostream&, const ThawVMResponse&);

}  // namespace orvex::client
