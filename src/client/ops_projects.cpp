// Project, VM and SSH-key operations. Projects are listed under /v1/me/projects but
// created, deleted and spawned into under /v1/me/project; SSH keys live under
// /v1/projects/{id}/keys, without "me".

#include "client/client.hpp"
#include "client/json_body.hpp"
#include "client/json_decode.hpp"

namespace orvex::client {

Result<ListProjectsResponse> Client::ListProjects() {
    return receive<ListProjectsResponse>(
        [&](const BodyDecoder& d) { return get("/v1/me/projects", d); });
}

// The name is always sent, even when empty; only the quota is optional.
Result<ProjectResponse> Client::CreateProject(const std::string& name, int64_t quotaMaxVMs) {
    BodyMap members{{"name", name}};
    // Zero or a negative number means "no quota given": the member is left out instead of being
    // sent as 0. A quota of 5 adds "quota_max_vms" with the value 5.
    if (quotaMaxVMs > 0) {
        members.emplace("quota_max_vms", quotaMaxVMs);
    }
    const std::string body = encodeBody(members);
    return receive<ProjectResponse>(
        [&](const BodyDecoder& d) { return post("/v1/me/project", body, d); });
}

// Returns the outcome of delete_ directly, with no record to decode. A refused ID ends the call
// before any request.
Result<> Client::DeleteProject(const std::string& projectID) {
    auto path = formPath("/v1/me/project/{}", {projectID});
    if (!path) {
        return fail(path.error());
    }
    return delete_(*path);
}

Result<ListVMsResponse> Client::ListVMs() {
    return receive<ListVMsResponse>([&](const BodyDecoder& d) { return get("/v1/me/vms", d); });
}

// The streaming overload fills a record made here through decodeInto, not through receive, because
// the callbacks have to be in the record before decoding starts.
Result<ListVMsStream> Client::ListVMs(std::function<void(const VMResponse&)> each,
                                      std::function<void()> restart) {
    ListVMsStream out;
    // Both callbacks are set before get runs, since items are handed to each while the reply is
    // being decoded.
    out.VMs.each = std::move(each);
    out.VMs.restart = std::move(restart);
    // A failure can come after some VMs have already been handed to each, so a caller must not
    // take those calls as proof that the listing was complete.
    if (auto got = get("/v1/me/vms", decodeInto(out)); !got) {
        return std::unexpected(std::move(got.error()));
    }
    // The VMs themselves are gone by now; what remains of use is Count and the stream's own count
    // and present.
    return out;
}

// Neither blueprint nor tier sends {}, which leaves the choice to the service.
Result<SpawnVMResponse> Client::SpawnVM(const std::string& projectID, const std::string& blueprint,
                                        const std::string& tier) {
    auto path = formPath("/v1/me/project/{}/spawn", {projectID});
    if (!path) {
        return fail(path.error());
    }
    BodyMap members;
    // The two choices are independent: a blueprint of "base" with an empty tier sends only
    // "blueprint".
    if (!blueprint.empty()) {
        members.emplace("blueprint", blueprint);
    }
    if (!tier.empty()) {
        members.emplace("tier", tier);
    }
    const std::string body = encodeBody(members);
    return receive<SpawnVMResponse>([&](const BodyDecoder& d) { return post(*path, body, d); });
}

Result<VMResponse> Client::GetVM(const std::string& vmID) {
    auto path = formPath("/v1/me/vms/{}", {vmID});
    if (!path) {
        return fail(path.error());
    }
    return receive<VMResponse>([&](const BodyDecoder& d) { return get(*path, d); });
}

// The operation has no parameters beyond the ID in the path, so it posts the constant kNullBody
// and skips encodeBody.
Result<FreezeVMResponse> Client::FreezeVM(const std::string& vmID) {
    auto path = formPath("/v1/me/vms/{}/freeze", {vmID});
    if (!path) {
        return fail(path.error());
    }
    return receive<FreezeVMResponse>(
        [&](const BodyDecoder& d) { return post(*path, std::string(kNullBody), d); });
}

// Same shape as FreezeVM, but with its own reply record, which adds the time the thaw took.
Result<ThawVMResponse> Client::ThawVM(const std::string& vmID) {
    auto path = formPath("/v1/me/vms/{}/thaw", {vmID});
    if (!path) {
        return fail(path.error());
    }
    return receive<ThawVMResponse>(
        [&](const BodyDecoder& d) { return post(*path, std::string(kNullBody), d); });
}

// Uses the same path as GetVM; only the method differs.
Result<> Client::DeleteVM(const std::string& vmID) {
    auto path = formPath("/v1/me/vms/{}", {vmID});
    if (!path) {
        return fail(path.error());
    }
    return delete_(*path);
}

// Keys belong to a project, so the project's ID is needed even just to list them.
Result<ListSSHKeysResponse> Client::ListSSHKeys(const std::string& projectID) {
    auto path = formPath("/v1/projects/{}/keys", {projectID});
    if (!path) {
        return fail(path.error());
    }
    return receive<ListSSHKeysResponse>([&](const BodyDecoder& d) { return get(*path, d); });
}

Result<SSHKeyResponse> Client::RegisterSSHKey(const std::string& projectID, const std::string& name,
                                              const std::string& publicKey) {
    auto path = formPath("/v1/projects/{}/keys", {projectID});
    if (!path) {
        return fail(path.error());
    }
    // The public key is always a member, even when empty, while an empty name is left out
    // altogether.
    BodyMap members{{"public_key", publicKey}};
    if (!name.empty()) {
        members.emplace("name", name);
    }
    const std::string body = encodeBody(members);
    return receive<SSHKeyResponse>([&](const BodyDecoder& d) { return post(*path, body, d); });
}

Result<> Client::RevokeSSHKey(const std::string& projectID, const std::string& keyID) {
    // The IDs fill the placeholders from left to right: "p1" and "k2" give
    // "/v1/projects/p1/keys/k2". Both are plain strings, so swapping them would still compile.
    auto path = formPath("/v1/projects/{}/keys/{}", {projectID, keyID});
    if (!path) {
        return fail(path.error());
    }
    return delete_(*path);
}

}  // namespace orvex::client
