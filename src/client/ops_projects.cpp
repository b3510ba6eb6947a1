// Project, VM and SSH-key operations. Projects are listed under /v1/me/projects but
// created, deleted and spawned into under /v1/me/project; SSH keys live under
// /v1/projects/{id}/keys, without "me".

#include "client/client.hpp"
#include "client/json_body.hpp"
#include "client/json_decode.hpp"

namespace orvex::client {

namespace {

std::string vmPath(const std::string& vmID) { return "/v1/me/vms/" + escapeSegment(vmID); }

std::string sshKeysPath(const std::string& projectID) {
    return "/v1/projects/" + escapeSegment(projectID) + "/keys";
}

}  // namespace

Result<ListProjectsResponse> Client::ListProjects() {
    return receive<ListProjectsResponse>(
        [&](const BodyDecoder& d) { return get("/v1/me/projects", d); });
}

Result<ProjectResponse> Client::CreateProject(const std::string& name, int64_t quotaMaxVMs) {
    BodyMap members{{"name", name}};
    if (quotaMaxVMs > 0) {
        members.emplace("quota_max_vms", quotaMaxVMs);
    }
    const std::string body = encodeBody(members);
    return receive<ProjectResponse>(
        [&](const BodyDecoder& d) { return post("/v1/me/project", body, d); });
}

Result<> Client::DeleteProject(const std::string& projectID) {
    return delete_("/v1/me/project/" + escapeSegment(projectID));
}

Result<ListVMsResponse> Client::ListVMs() {
    return receive<ListVMsResponse>([&](const BodyDecoder& d) { return get("/v1/me/vms", d); });
}

Result<ListVMsStream> Client::ListVMs(std::function<void(const VMResponse&)> each) {
    ListVMsStream out;
    out.VMs.each = std::move(each);
    if (auto got = get("/v1/me/vms", decodeInto(out)); !got) {
        return std::unexpected(std::move(got.error()));
    }
    return out;
}

// Neither blueprint nor tier sends {}, which leaves the choice to the service.
Result<SpawnVMResponse> Client::SpawnVM(const std::string& projectID, const std::string& blueprint,
                                        const std::string& tier) {
    BodyMap members;
    if (!blueprint.empty()) {
        members.emplace("blueprint", blueprint);
    }
    if (!tier.empty()) {
        members.emplace("tier", tier);
    }
    const std::string body = encodeBody(members);
    const std::string path = "/v1/me/project/" + escapeSegment(projectID) + "/spawn";
    return receive<SpawnVMResponse>([&](const BodyDecoder& d) { return post(path, body, d); });
}

Result<VMResponse> Client::GetVM(const std::string& vmID) {
    return receive<VMResponse>([&](const BodyDecoder& d) { return get(vmPath(vmID), d); });
}

Result<FreezeVMResponse> Client::FreezeVM(const std::string& vmID) {
    return receive<FreezeVMResponse>([&](const BodyDecoder& d) {
        return post(vmPath(vmID) + "/freeze", std::string(kNullBody), d);
    });
}

Result<ThawVMResponse> Client::ThawVM(const std::string& vmID) {
    return receive<ThawVMResponse>([&](const BodyDecoder& d) {
        return post(vmPath(vmID) + "/thaw", std::string(kNullBody), d);
    });
}

Result<> Client::DeleteVM(const std::string& vmID) { return delete_(vmPath(vmID)); }

Result<ListSSHKeysResponse> Client::ListSSHKeys(const std::string& projectID) {
    return receive<ListSSHKeysResponse>(
        [&](const BodyDecoder& d) { return get(sshKeysPath(projectID), d); });
}

Result<SSHKeyResponse> Client::RegisterSSHKey(const std::string& projectID, const std::string& name,
                                              const std::string& publicKey) {
    BodyMap members{{"public_key", publicKey}};
    if (!name.empty()) {
        members.emplace("name", name);
    }
    const std::string body = encodeBody(members);
    return receive<SSHKeyResponse>(
        [&](const BodyDecoder& d) { return post(sshKeysPath(projectID), body, d); });
}

Result<> Client::RevokeSSHKey(const std::string& projectID, const std::string& keyID) {
    return delete_(sshKeysPath(projectID) + "/" + escapeSegment(keyID));
}

}  // namespace orvex::client
