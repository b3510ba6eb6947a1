/*
 * Covers swarms and the jobs run on them: spawning a batch, running or scattering a command,
 * listing, destroying and reading job results. The table checks the bytes of each request and one
 * member of each reply through runOpCases. The other tests show that DestroySwarm fails when the
 * reply has no record to decode, and that IDs and filter values stay inside their path segment or
 * query parameter.
 */
#include <gtest/gtest.h>

#include "client_ops_testutil.hpp"

namespace orvex::client {
namespace {

using namespace opstest;

class ClientOpsSwarm : public testsupport::LocalClientTest {};

TEST_F(ClientOpsSwarm, EveryOperationSendsItsRequest) {
    // Some rows post to the same target yet want different replies, such as j2 and then j3 for
    // ScatterSwarm. They count on getting their replies in the order the rows stand, so keep
    // registration and calls in the same order.
    const OpCase cases[] = {
        {"SpawnBatch",
         [](Client& c) {
             // The request is filled by position: count, blueprint, flavor, swarm name. Reading
             // VMIDs[2] needs the three IDs in the reply.
             return pick(c.SpawnBatch("p1", {3, "base", "small", "build"}),
                         [](auto& r) { return r.VMIDs[2]; });
         },
         "POST", "/v1/me/project/p1/spawn-batch", true,
         R"({"count":3,"blueprint_id":"base","flavor_id":"small","swarm_name":"build"})",
         Reply::json(201, R"({"swarm_id":"sw1","vm_ids":["a","b","c"],"count":3})"), "c"},
        {"SpawnBatch without a blueprint and no VMs",
         [](Client& c) {
             // A count of 0 is sent, while the empty blueprint is dropped; zero does not mean
             // "omit" for every member.
             return pick(c.SpawnBatch("p1", {0, "", "small", "b"}),
                         [](auto& r) { return r.SwarmID; });
         },
         "POST", "/v1/me/project/p1/spawn-batch", true,
         R"({"count":0,"flavor_id":"small","swarm_name":"b"})",
         Reply::json(201, R"({"swarm_id":"sw1"})"), "sw1"},
        {"RunSwarm",
         [](Client& c) {
             // The private key keeps its final newline, escaped in the JSON body.
             return pick(c.RunSwarm("sw1", {"npm test", 300, true, "KEY\n"}),
                         [](auto& r) { return r.JobID; });
         },
         "POST", "/v1/me/swarms/sw1/run", true,
         R"({"command":"npm test","timeout_seconds":300,"parallel":true,"ssh_private_key":"KEY\n"})",
         Reply::json(202, R"({"job_id":"j1","status":"queued","vm_count":3})"), "j1"},
        {"RunSwarm sequential without a timeout",
         [](Client& c) {
             // A timeout of 0 and a false parallel flag are left out, so the service sees no value
             // for either. The private key is sent even when empty.
             return pick(c.RunSwarm("sw1", {"ls", 0, false, ""}), [](auto& r) { return r.Status; });
         },
         "POST", "/v1/me/swarms/sw1/run", true, R"({"command":"ls","ssh_private_key":""})",
         Reply::json(202, R"({"job_id":"j1","status":"queued"})"), "queued"},
        {"ScatterSwarm",
         [](Client& c) {
             // "a,b" stays one element of inputs: a comma does not split it. The second assignment
             // in the reply therefore belongs to "c".
             return pick(c.ScatterSwarm(
                             "sw1", {"p $INPUT", std::vector<std::string>{"a,b", "c"}, 600, "K"}),
                         [](auto& r) { return r.Assignments[1].Input; });
         },
         "POST", "/v1/me/swarms/sw1/scatter", true,
         R"({"command":"p $INPUT","inputs":["a,b","c"],"timeout_seconds":600,"ssh_private_key":"K"})",
         Reply::json(
             202,
             R"({"job_id":"j2","assignments":[{"vm_id":"a","input":"a,b"},{"vm_id":"b","input":"c"}]})"),
         "c"},
        {"ScatterSwarm without inputs",
         [](Client& c) {
             // No inputs go out as null, neither as an empty array nor by leaving the member out;
             // the timeout of 0 is dropped as in RunSwarm.
             return pick(c.ScatterSwarm("sw1", {"p", {}, 0, "K"}), [](auto& r) { return r.JobID; });
         },
         "POST", "/v1/me/swarms/sw1/scatter", true,
         R"({"command":"p","inputs":null,"ssh_private_key":"K"})",
         Reply::json(202, R"({"job_id":"j3"})"), "j3"},
        {"DestroySwarm keeping the VMs",
         [](Client& c) {
             // With false the query is absent altogether, not destroy_vms=false. The "1" is the
             // bool Deleted turned into text.
             return pick(c.DestroySwarm("sw1", false),
                         [](auto& r) { return std::to_string(r.Deleted); });
         },
         "DELETE", "/v1/me/swarms/sw1", true, std::nullopt, Reply::json(200, R"({"deleted":true})"),
         "1"},
        {"DestroySwarm with its VMs",
         [](Client& c) {
             return pick(c.DestroySwarm("sw2", true),
                         [](auto& r) { return std::to_string(r.VMsDestroyed); });
         },
         "DELETE", "/v1/me/swarms/sw2?destroy_vms=true", true, std::nullopt,
         Reply::json(200, R"({"deleted":true,"vms_destroyed":4})"), "4"},
        {"ListSwarms",
         [](Client& c) {
             // An empty status means no filter, so no query is sent.
             return pick(c.ListSwarms(""), [](auto& r) { return std::to_string(r.Count); });
         },
         "GET", "/v1/me/swarms", true, std::nullopt, Reply::json(200, R"({"swarms":[],"count":0})"),
         "0"},
        {"ListSwarms by status",
         [](Client& c) {
             return pick(c.ListSwarms("active"), [](auto& r) { return r.Swarms[0].ID; });
         },
         "GET", "/v1/me/swarms?status=active", true, std::nullopt,
         Reply::json(200, R"({"swarms":[{"id":"sw1"}],"count":1})"), "sw1"},
        {"GetSwarm",
         [](Client& c) { return pick(c.GetSwarm("sw1"), [](auto& r) { return r.Name; }); }, "GET",
         "/v1/me/swarms/sw1", true, std::nullopt,
         Reply::json(200, R"({"id":"sw1","name":"build"})"), "build"},
        {"GetJobStatus",
         [](Client& c) {
             // A null completed_at decodes to an empty optional. The "-" stands in for it, so the
             // row can tell null from an empty string.
             return pick(c.GetJobStatus("j1"), [](auto& r) { return r.CompletedAt.value_or("-"); });
         },
         "GET", "/v1/me/jobs/j1", true, std::nullopt,
         Reply::json(200, R"({"id":"j1","completed_at":null})"), "-"},
        {"GetJobResults",
         [](Client& c) {
             // Output is kept as it came, including both final newlines.
             return pick(c.GetJobResults("j1"), [](auto& r) { return r.Results[0].Stdout; });
         },
         "GET", "/v1/me/jobs/j1/results", true, std::nullopt,
         Reply::json(200, R"({"job_id":"j1","results":[{"vm_id":"a","stdout":"done\n\n"}]})"),
         "done\n\n"},
    };
    runOpCases(cases);
}

// Unlike DeleteVM, this operation returns a record, so a 204 with no body is an error even though
// the status reports success. A 404 with an error body takes the other route: it becomes an API
// error and not a decode failure.
TEST_F(ClientOpsSwarm, DestroySwarmNeedsAReplyToDecode) {
    ScriptedServer server;
    server.on("DELETE", "/v1/me/swarms/sw1?destroy_vms=true", Reply{.status = 204});
    server.on("DELETE", "/v1/me/swarms/sw2", Reply::json(404, R"({"error":"swarm not found"})"));
    Client client = New(server.url(), "key-1");
    EXPECT_EQ(messageOf(client.DestroySwarm("sw1", true)),
              "decode response: unexpected end of JSON input");
    const auto missing = client.DestroySwarm("sw2", false);
    ASSERT_FALSE(missing);
    ASSERT_NE(missing.error().api(), nullptr);
    // The text joins the status with the service's own message: 404 and "swarm not found".
    EXPECT_EQ(missing.error().message(), "API error 404: swarm not found");
}

TEST_F(ClientOpsSwarm, IDsAndValuesCannotChangeThePathOrQuery) {
    ScriptedServer server;
    Client client = New(server.url(), "key-1");
    (void)client.DestroySwarm("../project/p1", false);
    (void)client.ListSwarms("active&destroy_vms=true");
    (void)client.GetJobResults("j1/../../swarms/sw1");
    (void)client.RunSwarm("sw 1", {});
    const auto seen = server.requests();
    // All four calls must have sent a request, even RunSwarm with a default-filled body, before
    // the targets are indexed.
    ASSERT_EQ(seen.size(), 4u);
    // Unescaped, this DELETE would resolve to /v1/me/project/p1 and name a project instead of a
    // swarm.
    EXPECT_EQ(seen[0].target, "/v1/me/swarms/..%2Fproject%2Fp1");
    // "&" and "=" are escaped, so the text stays in the status filter and adds no destroy_vms
    // parameter.
    EXPECT_EQ(seen[1].target, "/v1/me/swarms?status=active%26destroy_vms%3Dtrue");
    EXPECT_EQ(seen[2].target, "/v1/me/jobs/j1%2F..%2F..%2Fswarms%2Fsw1/results");
    EXPECT_EQ(seen[3].target, "/v1/me/swarms/sw%201/run");
}

}  // namespace
}  // namespace orvex::client
