/*
 * Covers projects, their VMs and their SSH keys: the exact method, target, key header and body of
 * each request, and one member of the decoded reply. The table is played by runOpCases, which
 * compares bodies byte for byte, so member order and omitted members count. Two further tests look
 * at what a table of successes cannot show: how awkward IDs are escaped in the path, and how a
 * service error reaches the caller with its code and message apart.
 */
#include <gtest/gtest.h>

#include "client_ops_testutil.hpp"

namespace orvex::client {
namespace {

using namespace opstest;

class ClientOpsProjects : public testsupport::LocalClientTest {};

// The delete operations have no record, so done turns their success into "". Their replies are a
// 204 or, for DeleteVM, plain text with status 200, which shows that the body is not decoded as
// JSON.
TEST_F(ClientOpsProjects, EveryOperationSendsItsRequest) {
    // Optional arguments are left out of the body, not sent as zero or empty: a quota of 0 or -3
    // yields only the name. The project name is not optional in this sense, so an empty one still
    // goes out as "name":"".
    const OpCase cases[] = {
        {"ListProjects",
         [](Client& c) {
             return pick(c.ListProjects(), [](auto& r) { return r.Projects[0].Name; });
         },
         "GET", "/v1/me/projects", true, std::nullopt,
         Reply::json(200, R"({"projects":[{"id":"p1","name":"web"}],"count":1})"), "web"},
        {"CreateProject with a quota",
         [](Client& c) { return pick(c.CreateProject("web", 5), [](auto& r) { return r.ID; }); },
         "POST", "/v1/me/project", true, R"({"name":"web","quota_max_vms":5})",
         Reply::json(201, R"({"id":"p2","name":"web"})"), "p2"},
        {"CreateProject without a quota",
         [](Client& c) { return pick(c.CreateProject("web", 0), [](auto& r) { return r.ID; }); },
         "POST", "/v1/me/project", true, R"({"name":"web"})", Reply::json(201, R"({"id":"p2"})"),
         "p2"},
        {"CreateProject with a negative quota",
         [](Client& c) { return pick(c.CreateProject("", -3), [](auto& r) { return r.ID; }); },
         "POST", "/v1/me/project", true, R"({"name":""})", Reply::json(201, R"({"id":"p2"})"),
         "p2"},
        {"DeleteProject", [](Client& c) { return done(c.DeleteProject("p1")); }, "DELETE",
         "/v1/me/project/p1", true, std::nullopt, Reply{.status = 204}, ""},
        {"ListVMs",
         [](Client& c) { return pick(c.ListVMs(), [](auto& r) { return r.VMs[0].State; }); }, "GET",
         "/v1/me/vms", true, std::nullopt,
         Reply::json(200, R"({"vms":[{"id":"vm1","state":"running"}],"count":1})"), "running"},
        {"SpawnVM with blueprint and tier",
         [](Client& c) {
             // The four SpawnVM rows cover each combination of blueprint and tier. An empty
             // argument drops its member, and with both empty the body is "{}", so the request
             // still carries JSON and its content type.
             return pick(c.SpawnVM("p1", "base", "dev"), [](auto& r) { return r.VMID; });
         },
         "POST", "/v1/me/project/p1/spawn", true, R"({"blueprint":"base","tier":"dev"})",
         Reply::json(201, R"({"vm_id":"vm2"})"), "vm2"},
        {"SpawnVM with a tier only",
         [](Client& c) { return pick(c.SpawnVM("p1", "", "dev"), [](auto& r) { return r.VMID; }); },
         "POST", "/v1/me/project/p1/spawn", true, R"({"tier":"dev"})",
         Reply::json(201, R"({"vm_id":"vm2"})"), "vm2"},
        {"SpawnVM with a blueprint only",
         [](Client& c) {
             return pick(c.SpawnVM("p1", "base", ""), [](auto& r) { return r.VMID; });
         },
         "POST", "/v1/me/project/p1/spawn", true, R"({"blueprint":"base"})",
         Reply::json(201, R"({"vm_id":"vm2"})"), "vm2"},
        {"SpawnVM with neither",
         [](Client& c) { return pick(c.SpawnVM("p1", "", ""), [](auto& r) { return r.VMID; }); },
         "POST", "/v1/me/project/p1/spawn", true, "{}", Reply::json(201, R"({"vm_id":"vm2"})"),
         "vm2"},
        {"GetVM",
         [](Client& c) { return pick(c.GetVM("vm1"), [](auto& r) { return r.IPv6Address; }); },
         "GET", "/v1/me/vms/vm1", true, std::nullopt,
         Reply::json(200, R"({"id":"vm1","ipv6_address":"2001:db8::1"})"), "2001:db8::1"},
        {"FreezeVM",
         [](Client& c) {
             // The expected string is "1" because std::to_string promotes the bool to int. The
             // operation takes nothing but the ID, yet its POST has the body "null", not an empty
             // one; ThawVM does the same.
             return pick(c.FreezeVM("vm1"), [](auto& r) { return std::to_string(r.Frozen); });
         },
         "POST", "/v1/me/vms/vm1/freeze", true, "null",
         Reply::json(200, R"({"id":"vm1","frozen":true})"), "1"},
        {"ThawVM",
         [](Client& c) {
             return pick(c.ThawVM("vm1"), [](auto& r) { return std::to_string(r.ThawMs); });
         },
         "POST", "/v1/me/vms/vm1/thaw", true, "null",
         Reply::json(200, R"({"thawed":true,"thaw_ms":42})"), "42"},
        {"DeleteVM", [](Client& c) { return done(c.DeleteVM("vm1")); }, "DELETE", "/v1/me/vms/vm1",
         true, std::nullopt, Reply::text(200, "bye"), ""},
        {"ListSSHKeys",
         [](Client& c) {
             return pick(c.ListSSHKeys("p1"), [](auto& r) { return r.Keys[0].Fingerprint; });
         },
         "GET", "/v1/projects/p1/keys", true, std::nullopt,
         Reply::json(200, R"({"keys":[{"fingerprint":"SHA256:f"}],"count":1})"), "SHA256:f"},
        {"RegisterSSHKey with a name",
         [](Client& c) {
             // The key text is sent untrimmed: its final newline appears in the body as the JSON
             // escape \n, which the raw string literal spells as a backslash and an n.
             return pick(c.RegisterSSHKey("p1", "laptop", "ssh-ed25519 AAAA me@host\n"),
                         [](auto& r) { return r.ID; });
         },
         "POST", "/v1/projects/p1/keys", true,
         R"({"name":"laptop","public_key":"ssh-ed25519 AAAA me@host\n"})",
         Reply::json(201, R"({"id":"s1"})"), "s1"},
        {"RegisterSSHKey without a name",
         [](Client& c) {
             // Without a name the member is absent, not an empty string.
             return pick(c.RegisterSSHKey("p1", "", "ssh-rsa B"), [](auto& r) { return r.ID; });
         },
         "POST", "/v1/projects/p1/keys", true, R"({"public_key":"ssh-rsa B"})",
         Reply::json(201, R"({"id":"s1"})"), "s1"},
        {"RevokeSSHKey", [](Client& c) { return done(c.RevokeSSHKey("p1", "s1")); }, "DELETE",
         "/v1/projects/p1/keys/s1", true, std::nullopt, Reply{.status = 204}, ""},
    };
    runOpCases(cases);
}

// Each ID holds a character with a meaning in URLs, but none is "." or ".." as a whole, so the
// calls are not refused and all six requests go out. No reply is scripted and the results are
// discarded, since only the recorded targets matter.
TEST_F(ClientOpsProjects, IDsCannotStepOutOfTheirPathSegment) {
    ScriptedServer server;
    Client client = New(server.url(), "key-1");
    (void)client.DeleteVM("x/../../project/p1");
    (void)client.GetVM("vm1?x");
    (void)client.FreezeVM("a#b");
    (void)client.SpawnVM("p 1/..", "", "");
    (void)client.RevokeSSHKey("p/1", "../k");
    (void)client.ListSSHKeys("%2F");
    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 6u);
    // Unescaped, this DELETE would resolve to /v1/me/project/p1, which is the target of
    // DeleteProject.
    EXPECT_EQ(seen[0].target, "/v1/me/vms/x%2F..%2F..%2Fproject%2Fp1");
    EXPECT_EQ(seen[1].target, "/v1/me/vms/vm1%3Fx");
    // A bare "#" would start a fragment, and "/freeze" would be lost from the path with it.
    EXPECT_EQ(seen[2].target, "/v1/me/vms/a%23b/freeze");
    // The dots stay as they are: behind an escaped slash they are only the tail of the segment
    // "p%201%2F..", not a segment of their own.
    EXPECT_EQ(seen[3].target, "/v1/me/project/p%201%2F../spawn");
    EXPECT_EQ(seen[4].target, "/v1/projects/p%2F1/keys/..%2Fk");
    // An ID that already looks escaped is escaped again, so the service decodes it back to the
    // literal text "%2F".
    EXPECT_EQ(seen[5].target, "/v1/projects/%252F/keys");
}

TEST_F(ClientOpsProjects, ADuplicateKeyComesBackAsTheServiceSaidIt) {
    ScriptedServer server;
    server.on("POST", "/v1/projects/p1/keys",
              Reply::json(
                  409, R"({"error":"key already registered: SHA256:abc","code":"DUPLICATE_KEY"})"));
    Client client = New(server.url(), "key-1");
    const auto r = client.RegisterSSHKey("p1", "", "ssh-ed25519 AAAA");
    // The error may be read only from a failed result, and api() yields a pointer, so both are
    // asserted before the lines below use them.
    ASSERT_FALSE(r);
    ASSERT_NE(r.error().api(), nullptr);
    // Code and Message are the service's own strings, without the "API error" prefix and status
    // that message() puts before them.
    EXPECT_EQ(r.error().api()->Code, "DUPLICATE_KEY");
    EXPECT_EQ(r.error().api()->Message, "key already registered: SHA256:abc");
}

}  // namespace
}  // namespace orvex::client
