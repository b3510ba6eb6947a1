// Swarm and job operations. The three that start work send request records, whose
// members go out in field order.

#include "client/client.hpp"
#include "client/json_body.hpp"
#include "client/json_decode.hpp"

namespace orvex::client {

namespace {

std::string swarmPath(const std::string& swarmID) {
    return "/v1/me/swarms/" + escapeSegment(swarmID);
}

std::string jobPath(const std::string& jobID) { return "/v1/me/jobs/" + escapeSegment(jobID); }

template <class R, class Options>
Result<R> postOptions(Client& c, const std::string& path, const Options& opts) {
    auto body = encodeBody(opts);
    if (!body) {
        return std::unexpected(std::move(body.error()));
    }
    return receive<R>([&](const BodyDecoder& d) { return c.post(path, *body, d); });
}

}  // namespace

Result<SpawnBatchResponse> Client::SpawnBatch(const std::string& projectID,
                                              SpawnBatchOptions opts) {
    const std::string path = "/v1/me/project/" + escapeSegment(projectID) + "/spawn-batch";
    return postOptions<SpawnBatchResponse>(*this, path, opts);
}

Result<SwarmRunResponse> Client::RunSwarm(const std::string& swarmID, SwarmRunOptions opts) {
    return postOptions<SwarmRunResponse>(*this, swarmPath(swarmID) + "/run", opts);
}

Result<ScatterResponse> Client::ScatterSwarm(const std::string& swarmID, ScatterOptions opts) {
    return postOptions<ScatterResponse>(*this, swarmPath(swarmID) + "/scatter", opts);
}

// Unlike the generic delete, this one reads its reply, so an empty 2xx reply is an error.
// Without destroyVMs no query is sent at all, never destroy_vms=false.
Result<SwarmDeleteResponse> Client::DestroySwarm(const std::string& swarmID, bool destroyVMs) {
    Request request{.method = "DELETE", .path = swarmPath(swarmID)};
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
    return receive<SwarmResponse>([&](const BodyDecoder& d) { return get(swarmPath(swarmID), d); });
}

Result<JobStatusResponse> Client::GetJobStatus(const std::string& jobID) {
    return receive<JobStatusResponse>([&](const BodyDecoder& d) { return get(jobPath(jobID), d); });
}

Result<JobResultsResponse> Client::GetJobResults(const std::string& jobID) {
    return receive<JobResultsResponse>(
        [&](const BodyDecoder& d) { return get(jobPath(jobID) + "/results", d); });
}

}  // namespace orvex::client
