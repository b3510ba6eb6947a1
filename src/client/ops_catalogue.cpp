// Catalogue, balance and usage operations. The catalogue is public: those four never
// send the key, even when one is configured.

#include <string>
#include <vector>

#include "client/client.hpp"
#include "client/json_decode.hpp"

namespace orvex::client {

namespace {

// "a=1&b=2": the parameters with "&" between neighbours.
std::string joinParams(const std::vector<std::string>& params) {
    std::string joined;
    for (const std::string& p : params) {
        // The separator goes in front of every parameter but the first, judged by whether joined
        // is still empty. An empty leading entry would therefore get no "&" after it: {"", "b=2"}
        // gives "b=2". ListUsage never adds an empty entry, since each one starts with its name
        // and "=".
        if (!joined.empty()) {
            joined += '&';
        }
        joined += p;
    }
    return joined;
}

}  // namespace

Result<ListBlueprintsResponse> Client::ListBlueprints() {
    return receive<ListBlueprintsResponse>(
        [&](const BodyDecoder& d) { return getNoAuth("/v1/blueprints", d); });
}

Result<BlueprintResponse> Client::GetBlueprint(const std::string& id) {
    auto path = formPath("/v1/blueprints/{}", {id});
    // The path must be checked before the lambda below dereferences it; a refused ID returns here
    // with nothing sent.
    if (!path) {
        return fail(path.error());
    }
    return receive<BlueprintResponse>([&](const BodyDecoder& d) { return getNoAuth(*path, d); });
}

Result<ListTiersResponse> Client::ListTiers() {
    return receive<ListTiersResponse>(
        [&](const BodyDecoder& d) { return getNoAuth("/v1/tiers", d); });
}

Result<TierResponse> Client::GetTier(const std::string& id) {
    auto path = formPath("/v1/tiers/{}", {id});
    if (!path) {
        return fail(path.error());
    }
    return receive<TierResponse>([&](const BodyDecoder& d) { return getNoAuth(*path, d); });
}

// From here on the operations concern the user's own account, so they go through get, not
// getNoAuth.
Result<BalanceResponse> Client::GetBalance() {
    return receive<BalanceResponse>([&](const BodyDecoder& d) { return get("/v1/me/balance", d); });
}

// Both numbers are sent as given, zero and negative values included, with no range check. A limit
// of 20 and an offset of 40 request "?limit=20&offset=40".
Result<BalanceTransactionsResponse> Client::GetBalanceTransactions(int64_t limit, int64_t offset) {
    const std::string path = "/v1/me/balance/transactions?limit=" + std::to_string(limit) +
                             "&offset=" + std::to_string(offset);
    return receive<BalanceTransactionsResponse>([&](const BodyDecoder& d) { return get(path, d); });
}

// since before until, and no parameter sent empty.
Result<ListUsageResponse> Client::ListUsage(const std::string& since, const std::string& until) {
    std::vector<std::string> params;
    if (!since.empty()) {
        // Only the value is escaped, and before joining, so the "=" and "&" added here keep their
        // meaning as separators.
        params.push_back("since=" + escapeSegment(since));
    }
    if (!until.empty()) {
        params.push_back("until=" + escapeSegment(until));
    }
    std::string path = "/v1/me/usage";
    // With both bounds empty the path keeps no trailing "?". With only until set it becomes
    // "/v1/me/usage?until=..." without a stray "&".
    if (!params.empty()) {
        path += "?" + joinParams(params);
    }
    return receive<ListUsageResponse>([&](const BodyDecoder& d) { return get(path, d); });
}

}  // namespace orvex::client
