/*
 * Checks how IDs become path segments. The first test calls formPath directly with accepted and
 * refused values; the second hands ".", ".." and "" to each listed operation that puts an ID in
 * its path, and expects an error whose text names the value. The server there exists to show that
 * nothing arrives: a refusal has to happen before any request is sent.
 */
#include <gtest/gtest.h>

#include "client_ops_testutil.hpp"

namespace orvex::client {
namespace {

using namespace opstest;

class ClientOpsPaths : public testsupport::LocalClientTest {};

// Only whether the operation failed, and why.
template <class R>
Result<std::string> outcome(const Result<R>& r) {
    // The record is dropped so that operations with different record types fit one table
    // signature. Success becomes "", for which messageOf gives an empty message, so an operation
    // that wrongly accepts a value fails the comparison with the expected text.
    if (!r) {
        return std::unexpected(r.error());
    }
    return std::string();
}

TEST(FormPath, FillsEachHoleWithOneEscapedSegment) {
    // Only a value that is "." or ".." as a whole is special: "...", ".a" and "a.." pass
    // unchanged, and "./x" becomes the single segment ".%2Fx". The percent sign is itself escaped,
    // so "%2E%2E" goes out as "%252E%252E" and does not decode to ".." in one step.
    const std::pair<Result<std::string>, std::string> cases[] = {
        {formPath("/v1/me/projects", {}), "/v1/me/projects"},
        {formPath("/v1/me/vms/{}", {"vm-1"}), "/v1/me/vms/vm-1"},
        {formPath("/v1/projects/{}/keys/{}", {"p 1", "k/2"}), "/v1/projects/p%201/keys/k%2F2"},
        {formPath("/v1/me/vms/{}/freeze", {"..."}), "/v1/me/vms/.../freeze"},
        {formPath("/v1/me/vms/{}", {".a"}), "/v1/me/vms/.a"},
        {formPath("/v1/me/vms/{}", {"a.."}), "/v1/me/vms/a.."},
        {formPath("/v1/me/vms/{}", {"./x"}), "/v1/me/vms/.%2Fx"},
        {formPath("/v1/me/vms/{}", {"%2E%2E"}), "/v1/me/vms/%252E%252E"},  // sent as typed
        {formPath("/v1/me/vms/{}", {""}),
         "<refused: invalid ID \"\": an empty ID would change the request path>"},
        {formPath("/v1/projects/{}/keys/{}", {"p1", ""}),
         "<refused: invalid ID \"\": an empty ID would change the request path>"},
    };
    for (const auto& [got, want] : cases) {
        // A refusal is folded into the string, so one comparison covers both accepted and refused
        // rows.
        EXPECT_EQ(got.value_or("<refused: " + messageOf(got) + ">"), want);
    }
}

// "." and ".." as a whole value would make the path name another resource once the
// server resolves it, and an empty one the collection; no operation sends such a
// request, whichever of its values it is.
TEST_F(ClientOpsPaths, DotSegmentsAndEmptyIDsAreRefusedBeforeAnyRequest) {
    // An operation with two IDs, such as RevokeSSHKey, has a row for each, with the other ID held
    // valid; otherwise a check on the first could hide a missing check on the second. A new
    // operation that takes an ID in its path needs a row here.
    const struct {
        std::string name;
        std::function<Result<std::string>(Client&, const std::string&)> call;
    } ops[] = {
        {"RevokeKey", [](Client& c, auto& v) { return outcome(c.RevokeKey(v)); }},
        {"DeleteProject", [](Client& c, auto& v) { return outcome(c.DeleteProject(v)); }},
        {"SpawnVM", [](Client& c, auto& v) { return outcome(c.SpawnVM(v, "", "")); }},
        {"GetVM", [](Client& c, auto& v) { return outcome(c.GetVM(v)); }},
        {"FreezeVM", [](Client& c, auto& v) { return outcome(c.FreezeVM(v)); }},
        {"ThawVM", [](Client& c, auto& v) { return outcome(c.ThawVM(v)); }},
        {"DeleteVM", [](Client& c, auto& v) { return outcome(c.DeleteVM(v)); }},
        {"ListSSHKeys", [](Client& c, auto& v) { return outcome(c.ListSSHKeys(v)); }},
        {"RegisterSSHKey",
         [](Client& c, auto& v) { return outcome(c.RegisterSSHKey(v, "n", "k")); }},
        {"RevokeSSHKey of the project",
         [](Client& c, auto& v) { return outcome(c.RevokeSSHKey(v, "k1")); }},
        {"RevokeSSHKey of the key",
         [](Client& c, auto& v) { return outcome(c.RevokeSSHKey("p1", v)); }},
        {"SpawnBatch", [](Client& c, auto& v) { return outcome(c.SpawnBatch(v, {})); }},
        {"RunSwarm", [](Client& c, auto& v) { return outcome(c.RunSwarm(v, {})); }},
        {"ScatterSwarm", [](Client& c, auto& v) { return outcome(c.ScatterSwarm(v, {})); }},
        {"DestroySwarm", [](Client& c, auto& v) { return outcome(c.DestroySwarm(v, true)); }},
        {"GetSwarm", [](Client& c, auto& v) { return outcome(c.GetSwarm(v)); }},
        {"GetJobStatus", [](Client& c, auto& v) { return outcome(c.GetJobStatus(v)); }},
        {"GetJobResults", [](Client& c, auto& v) { return outcome(c.GetJobResults(v)); }},
        {"GetBlueprint", [](Client& c, auto& v) { return outcome(c.GetBlueprint(v)); }},
        {"GetTier", [](Client& c, auto& v) { return outcome(c.GetTier(v)); }},
    };
    // One server serves the whole table, so the count at the end covers every call.
    ScriptedServer server;
    Client client = New(server.url(), "key-1");
    for (const auto& op : ops) {
        for (const std::string value : {".", ".."}) {
            SCOPED_TRACE(op.name + " with " + value);
            EXPECT_EQ(
                messageOf(op.call(client, value)),
                "invalid ID \"" + value + "\": \".\" and \"..\" would change the request path");
        }
        // Kept out of the loop above because an empty value has its own message.
        SCOPED_TRACE(op.name + " with an empty value");
        EXPECT_EQ(messageOf(op.call(client, "")),
                  "invalid ID \"\": an empty ID would change the request path");
    }
    // 20 rows with three values each make 60 calls, and none may reach the server.
    EXPECT_EQ(server.requests().size(), 0u);
}

}  // namespace
}  // namespace orvex::client
