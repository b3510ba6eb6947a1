// Swarm and job operations. The three that start work send request records, whose
// members go out in field order.

#include "client/client.hpp"
#include "client/json_body.hpp"
#include "client/json_decode.hpp"
#include "text/secrets.hpp"

namespace orvex::client {

namespace {

// A path that formPath refused fails the operation before anything is encoded or sent.
template <class R, class Options>
Result<R> postOptions(Client& c, const Result<std::string>& path, const Options& opts) {
    if (!path) {
        return fail(path.error());
    }
    auto body = encodeBody(opts);
    if (!body) {
        return std::unexpected(std::move(body.error()));
    }
    return receive<R>([&](const BodyDecoder& d) { return c.post(*path, *body, d); });
}

}  // namespace

Result<SpawnBatchResponse> Client::SpawnBatch(const std::string& projectID,
                                              SpawnBatchOptions opts) {
    return postOptions<SpawnBatchResponse>(
        *this, formPath("/v1/me/project/{}/spawn-batch", {projectID}), opts);
}

// The private key goes out in the request body, which a reply may repeat: it is masked in
// everything printed from now on.
Result<SwarmRunResponse> Client::RunSwarm(const std::string& swarmID, SwarmRunOptions opts) {
    text::addSecret(opts.SSHPrivateKey);
    return postOptions<SwarmRunResponse>(*this, formPath("/v1/me/swarms/{}/run", {swarmID}), opts);
}

Result<ScatterResponse> Client::ScatterSwarm(const std::string& swarmID, ScatterOptions opts) {
    text::addSecret(opts.SSHPrivateKey);
    return postOptions<ScatterResponse>(*this, formPath("/v1/me/swarms/{}/scatter", {swarmID}),
                                        opts);
}

// Unlike the generic delete, this one reads its reply, so an empty 2xx reply is an error.
// Without destroyVMs no query is sent at all, never destroy_vms=false.
Result<SwarmDeleteResponse> Client::DestroySwarm(const std::string& swarmID, bool destroyVMs) {
    auto path = formPath("/v1/me/swarms/{}", {swarmID});
    if (!path) {
        return fail(path.error());
    }
    Request request{.method = "DELETE", .path = std::move(*path)};
    if (destroyVMs) {
        request.path += "?destroy_vms=true";
    }
    return receive<SwarmDeleteResponse>(
        [&](const BodyDecoder& d) { return doRequest(request, d); });
}

Result<ListSwarmsResponse> Client::ListSwarms(const std::string& status) {
    std::string path = "/v1/me/swarms";
    if (!status.empty()) {
        path += "?status=" + escapeSegment(status);
    }
    return receive<ListSwarmsResponse>([&](const BodyDecoder& d) { return get(path, d); });
}

Result<SwarmResponse> Client::GetSwarm(const std::string& swarmID) {
    auto path = formPath("/v1/me/swarms/{}", {swarmID});
    if (!path) {
        return fail(path.error());
    }
    return receive<SwarmResponse>([&](const BodyDecoder& d) { return get(*path, d); });
}

Result<JobStatusResponse> Client::GetJobStatus(const std::string& jobID) {
    auto path = formPath("/v1/me/jobs/{}", {jobID});
    if (!path) {
        return fail(path.error());
    }
    return receive<JobStatusResponse>([&](const BodyDecoder& d) { return get(*path, d); });
}

Result<JobResultsResponse> Client::GetJobResults(const std::string& jobID) {
    auto path = formPath("/v1/me/jobs/{}/results", {jobID});
    if (!path) {
        return fail(path.error());
    }
    return receive<JobResultsResponse>([&](const BodyDecoder& d) { return get(*path, d); });
}

}  // namespace orvex::client
