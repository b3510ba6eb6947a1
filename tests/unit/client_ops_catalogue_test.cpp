/*
 * Runs the client's read-only calls for blueprints, tiers, balance and usage against a scripted
 * server. Each table row pairs an operation with the request it must send, a canned reply and one
 * member expected from the decoded record; runOpCases plays the rows with a key and again without
 * one. Blueprint and tier rows expect no key header even when a key is configured, while the
 * /v1/me rows expect it. The second test passes values full of URL syntax and looks only at the
 * targets the server recorded.
 */
#include <gtest/gtest.h>

#include "client_ops_testutil.hpp"

namespace orvex::client {
namespace {

using namespace opstest;

class ClientOpsCatalogue : public testsupport::LocalClientTest {};

// Reduces a listing to its count as text, so the four ListUsage rows differ only in their dates.
// Their replies count 0, 1, 2 and 3, so a reply meant for another row fails the comparison.
Result<std::string> usageCount(Client& c, const std::string& since, const std::string& until) {
    return pick(c.ListUsage(since, until), [](auto& r) { return std::to_string(r.Count); });
}

TEST_F(ClientOpsCatalogue, EveryOperationSendsItsRequest) {
    const OpCase cases[] = {
        {"ListBlueprints",
         [](Client& c) {
             // Read by index, so the canned reply must hold a blueprint with at least one tool.
             return pick(c.ListBlueprints(), [](auto& r) { return r.Blueprints[0].Tools[0]; });
         },
         "GET", "/v1/blueprints", false, std::nullopt,
         Reply::json(200, R"({"blueprints":[{"id":"base","tools":["git"]}],"count":1})"), "git"},
        {"GetBlueprint",
         [](Client& c) { return pick(c.GetBlueprint("base"), [](auto& r) { return r.Version; }); },
         "GET", "/v1/blueprints/base", false, std::nullopt,
         Reply::json(200, R"({"id":"base","version":"2"})"), "2"},
        {"ListTiers",
         [](Client& c) { return pick(c.ListTiers(), [](auto& r) { return r.Tiers[0].ID; }); },
         "GET", "/v1/tiers", false, std::nullopt,
         Reply::json(200, R"({"tiers":[{"id":"nano"}],"count":1})"), "nano"},
        {"GetTier",
         [](Client& c) {
             return pick(c.GetTier("nano"), [](auto& r) { return std::to_string(r.DiskGB); });
         },
         "GET", "/v1/tiers/nano", false, std::nullopt,
         Reply::json(200, R"({"id":"nano","disk_gb":10})"), "10"},
        {"GetBalance",
         [](Client& c) { return pick(c.GetBalance(), [](auto& r) { return r.ProjectID; }); }, "GET",
         "/v1/me/balance", true, std::nullopt,
         Reply::json(200, R"({"project_id":"p1","balance":12.5})"), "p1"},
        {"GetBalanceTransactions",
         [](Client& c) {
             // An offset of 0 is still written into the query, unlike the empty dates of
             // ListUsage, which drop out of it.
             return pick(c.GetBalanceTransactions(10, 0),
                         [](auto& r) { return r.Transactions[0].Type; });
         },
         "GET", "/v1/me/balance/transactions?limit=10&offset=0", true, std::nullopt,
         Reply::json(200, R"({"transactions":[{"type":"credit","amount":5}],"count":1})"),
         "credit"},
        {"GetBalanceTransactions far out",
         [](Client& c) {
             // Neither number is clamped: 9000000000 does not fit in 32 bits and must still arrive
             // digit for digit. The "{}" reply holds no transaction, so the member function
             // returns "" instead of indexing.
             return pick(c.GetBalanceTransactions(-1, 9000000000),
                         [](auto&) { return std::string(); });
         },
         "GET", "/v1/me/balance/transactions?limit=-1&offset=9000000000", true, std::nullopt,
         Reply::json(200, "{}"), ""},
        {"ListUsage", [](Client& c) { return usageCount(c, "", ""); }, "GET", "/v1/me/usage", true,
         std::nullopt, Reply::json(200, R"({"records":[],"count":0})"), "0"},
        {"ListUsage since", [](Client& c) { return usageCount(c, "2026-01-01", ""); }, "GET",
         "/v1/me/usage?since=2026-01-01", true, std::nullopt, Reply::json(200, R"({"count":1})"),
         "1"},
        {"ListUsage until", [](Client& c) { return usageCount(c, "", "2026-01-31"); }, "GET",
         "/v1/me/usage?until=2026-01-31", true, std::nullopt, Reply::json(200, R"({"count":2})"),
         "2"},
        {"ListUsage since and until",
         [](Client& c) { return usageCount(c, "2026-01-01", "2026-01-31"); }, "GET",
         "/v1/me/usage?since=2026-01-01&until=2026-01-31", true, std::nullopt,
         Reply::json(200, R"({"count":3})"), "3"},
    };
    runOpCases(cases);
}

TEST_F(ClientOpsCatalogue, ValuesCannotChangeThePathOrQuery) {
    ScriptedServer server;
    Client client = New(server.url(), "key-1");
    (void)client.GetBlueprint("../me/balance");
    (void)client.GetTier("nano?x=1");
    (void)client.ListUsage("2026-01-01&until=x", "2026 01 31");
    const auto seen = server.requests();
    // Stops the test before the indexing below if a request is missing.
    ASSERT_EQ(seen.size(), 3u);
    // With a bare slash the path would resolve to /v1/me/balance; as %2F the value stays one
    // segment.
    EXPECT_EQ(seen[0].target, "/v1/blueprints/..%2Fme%2Fbalance");
    EXPECT_EQ(seen[1].target, "/v1/tiers/nano%3Fx%3D1");
    // "&" and "=" are escaped, so "until=x" stays part of since, and a space becomes %20, not "+".
    EXPECT_EQ(seen[2].target, "/v1/me/usage?since=2026-01-01%26until%3Dx&until=2026%2001%2031");
}

}  // namespace
}  // namespace orvex::client
