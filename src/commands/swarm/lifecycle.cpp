// Creating, listing, showing and deleting swarms.

#include <algorithm>
#include <optional>
#include <ostream>

#include "client/client.hpp"
#include "commands/print_json.hpp"
#include "commands/swarm/swarm.hpp"
#include "text/control_escape.hpp"
#include "text/quote.hpp"
#include "text/table.hpp"

namespace orvex::commands {

namespace {

// Limits the text report only; the --json reply goes to printJSON whole.
constexpr size_t kVMIDsShown = 10;
constexpr size_t kCreatedDateSize = 10;  // "2026-01-15" of a full timestamp

// An empty list prints nothing, not even the heading. Ten IDs get the plain heading, while eleven
// get "(showing first 10 of 11)" and ten lines.
void printVMIDs(std::ostream& out, const client::List<std::string>& ids) {
    if (ids.empty()) {
        return;
    }
    if (ids.size() > kVMIDsShown) {
        out << "\nVM IDs: (showing first " << kVMIDsShown << " of " << ids.size() << ")\n";
    } else {
        out << "\nVM IDs:\n";
    }
    // The smaller of the two sizes keeps ids[i] in range when fewer than ten IDs came back.
    const size_t shown = std::min(ids.size(), kVMIDsShown);
    for (size_t i = 0; i < shown; ++i) {
        out << "  - " << text::oneLine(ids[i]) << "\n";
    }
}

// The header's five tab-separated names and the five cells of each row must stay in the same order
// and number.
void printSwarmTable(std::ostream& out, const client::ListSwarmsResponse& list) {
    text::Table table(out);
    table.write("ID\tNAME\tVMS\tSTATUS\tCREATED\n");
    for (const client::SwarmResponse& s : list.Swarms) {
        // substr stops at the end of a shorter string, so an empty CreatedAt gives an empty cell
        // and does not throw.
        const std::string created = s.CreatedAt.substr(0, kCreatedDateSize);
        table.row({s.ID, s.Name, std::to_string(s.VMCount), s.Status, created});
    }
    // Flushed here so that the table is out before executeSwarmList writes its total to the same
    // stream.
    table.flush();
}

// The new swarm followed until it is no longer pending, which must leave it active.
Result<client::SwarmResponse> waitUntilActive(const Services& s, const std::string& swarmID,
                                              WaitLimit limit) {
    // An error from the wait is passed on as it is, without a prefix such as "spawn swarm", since
    // the spawn itself succeeded.
    auto swarm = waitForSwarm(s, swarmID, limit);
    if (!swarm) {
        return fail(swarm.error());
    }
    // The wait also ends for a swarm that went from pending to, say, "terminated"; that becomes an
    // error which quotes the status, so callers can take a returned swarm to be active.
    if (swarm->Status != "active") {
        return fail("swarm " + text::oneLine(swarmID) + " did not start: its status is " +
                    text::quote(swarm->Status));
    }
    return swarm;
}

// After the spawn report: the swarm followed until it is active.
Result<> followSpawnedSwarm(const Services& s, const std::string& swarmID, WaitLimit limit) {
    s.out.flush();  // the swarm's ID is worth having while the wait lasts, piped or not
    auto swarm = waitUntilActive(s, swarmID, limit);
    if (!swarm) {
        return fail(swarm.error());
    }
    s.out << "\nSwarm " << text::oneLine(swarmID) << " is active.\n";
    return {};
}

// The one document of --json: the reply, or with a wait the swarm as seen once active,
// as `swarm show --json` writes it.
Result<> writeSpawnedSwarm(const Services& s, const client::SpawnBatchResponse& spawned,
                           const std::optional<WaitLimit>& wait) {
    if (!wait) {
        return printJSON(s.out, spawned);
    }
    // Nothing is written to s.out here before the wait succeeds, so the output never holds the
    // spawn reply as a second document; a failed wait leaves only the error.
    auto swarm = waitUntilActive(s, spawned.SwarmID, *wait);
    if (!swarm) {
        return fail(swarm.error());
    }
    return printJSON(s.out, *swarm);
}

}  // namespace

// Sends the request first, then reports, then waits if asked. A wait that fails turns the whole
// command into an error, but the swarm has been requested by then and nothing here takes it back.
Result<> executeSwarmSpawn(const Services& s, const std::string& projectID,
                           const SwarmSpawnValues& values) {
    client::Client c = s.client();
    std::ostream& out = s.out;
    auto spawned = c.SpawnBatch(projectID, client::SpawnBatchOptions{
                                               .Count = values.count,
                                               .BlueprintID = values.blueprint,
                                               .FlavorID = values.flavor,
                                               .SwarmName = values.name,
                                           });
    if (!spawned) {
        return fail(spawned.error().wrap("spawn swarm"));
    }
    // Must come before the first line of the text report, which would otherwise end up in front of
    // the JSON document.
    if (values.json) {
        return writeSpawnedSwarm(s, *spawned, values.wait);
    }
    out << "Spawned swarm:\n";
    out << "  ID:      " << text::oneLine(spawned->SwarmID) << "\n";
    out << "  Name:    " << text::oneLine(spawned->SwarmName) << "\n";
    out << "  VMs:     " << spawned->Count << "\n";
    out << "  Status:  " << text::oneLine(spawned->Status) << "\n";
    printVMIDs(out, spawned->VMIDs);
    // The report with the ID is already written, so a user whose wait runs out still knows which
    // swarm to look up.
    if (values.wait) {
        return followSpawnedSwarm(s, spawned->SwarmID, *values.wait);
    }
    return {};
}

// The ID printed is the one typed: the reply does not name the swarm.
Result<> executeSwarmDestroy(const Services& s, const std::string& swarmID, bool destroyVMs,
                             bool json) {
    client::Client c = s.client();
    std::ostream& out = s.out;
    auto deleted = c.DestroySwarm(swarmID, destroyVMs);
    if (!deleted) {
        return fail(deleted.error().wrap("destroy swarm"));
    }
    if (json) {
        return printJSON(out, *deleted);
    }
    out << "Deleted swarm " << swarmID << "\n";
    // Left out for a count of zero, so deleting a swarm without destroying any VM prints one line.
    if (deleted->VMsDestroyed > 0) {
        out << "  VMs destroyed: " << deleted->VMsDestroyed << "\n";
    }
    return {};
}

Result<> executeSwarmList(const Services& s, const std::string& status, bool json) {
    client::Client c = s.client();
    std::ostream& out = s.out;
    auto list = c.ListSwarms(status);
    if (!list) {
        return fail(list.error().wrap("list swarms"));
    }
    // Tested before the empty check: with --json an empty list is still written as a document,
    // never as the "No swarms found" sentence.
    if (json) {
        return printJSON(out, *list);
    }
    if (list->Swarms.empty()) {
        out << "No swarms found. Run 'orvex swarm spawn' to create one.\n";
        return {};
    }
    printSwarmTable(out, *list);
    // The service's count, which may differ from the rows shown.
    out << "\nTotal: " << list->Count << " swarm(s)\n";
    return {};
}

// Shows CreatedAt in full, where the table of executeSwarmList cuts it to the date.
Result<> executeSwarmShow(const Services& s, const std::string& swarmID, bool json) {
    client::Client c = s.client();
    std::ostream& out = s.out;
    auto swarm = c.GetSwarm(swarmID);
    if (!swarm) {
        return fail(swarm.error().wrap("get swarm"));
    }
    if (json) {
        return printJSON(out, *swarm);
    }
    out << "Swarm " << text::oneLine(swarm->ID) << "\n";
    out << "  Name:     " << text::oneLine(swarm->Name) << "\n";
    out << "  VMs:      " << swarm->VMCount << "\n";
    out << "  Status:   " << text::oneLine(swarm->Status) << "\n";
    out << "  Created:  " << text::oneLine(swarm->CreatedAt) << "\n";
    return {};
}

}  // namespace orvex::commands
