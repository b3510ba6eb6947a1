/*
 * Lists, registers and revokes the SSH keys of a project, kept as records in state_.sshKeys. Each
 * handler first resolves path parameter 1 to a project the caller owns and answers not found
 * otherwise. Revoking stamps revokedAt and keeps the record, so the key stays listed; a revokedAt
 * of 0 marks a key not yet revoked, which the duplicate check and the JSON both rely on.
 */
#include "clock.hpp"
#include "request_body.hpp"
#include "service.hpp"
#include "ssh_fingerprint.hpp"

namespace orvex::emulator {

using nlohmann::json;

namespace {

// Keys are good for a year, so that a forgotten key does not open VMs for ever.
constexpr std::int64_t kKeyLifetime = 365LL * 86400;

// expires_at is derived from createdAt and not stored, so changing kKeyLifetime also moves the
// date shown for existing keys.
json keyJson(const SshKey& k) {
    return {{"id", k.id},
            {"project_id", k.projectId},
            {"name", k.name},
            {"fingerprint", k.fingerprint},
            {"created_at", rfc3339(k.createdAt)},
            {"expires_at", rfc3339(k.createdAt + kKeyLifetime)},
            {"revoked_at", k.revokedAt > 0 ? json(rfc3339(k.revokedAt)) : json(nullptr)}};
}

}  // namespace

Reply Service::listSSHKeys(Call& call) {
    Project* project = ownedProject(call.accountId, call.param(1));
    if (project == nullptr) {
        return notFound("project " + call.param(1));
    }
    json list = json::array();
    // Compared with project->id, not the path parameter, which may hold the project's name.
    for (const auto& k : state_.sshKeys) {
        if (k.projectId == project->id) {
            list.push_back(keyJson(k));
        }
    }
    return ok({{"keys", list}, {"count", list.size()}});
}

Reply Service::registerSSHKey(Call& call) {
    Project* project = ownedProject(call.accountId, call.param(1));
    if (project == nullptr) {
        return notFound("project " + call.param(1));
    }
    RequestBody body(call.req.body);
    std::string publicKey = body.text("public_key");
    std::string name = body.optionalText("name").value_or("");
    if (body.fault()) {
        return *body.fault();
    }
    if (publicKey.size() > 16384 || name.size() > 100) {
        return invalid("public_key or name is too long");
    }
    auto fingerprint = sshFingerprint(publicKey);
    if (!fingerprint) {
        return invalid(fingerprint.error());
    }
    // Only an unrevoked key of the same project blocks a fingerprint: another project may hold the
    // same key, and a revoked one can be registered again as a new record.
    for (const auto& k : state_.sshKeys) {
        if (k.projectId == project->id && k.revokedAt == 0 && k.fingerprint == *fingerprint) {
            // The fingerprint stands last and on its own, so that a client can pick it out of the
            // text.
            return failure(409, "DUPLICATE_KEY",
                           "this project already has the SSH key " + *fingerprint);
        }
    }
    state_.sshKeys.push_back({newUUID(), project->id, name, publicKey, *fingerprint, now(), 0});
    return ok(keyJson(state_.sshKeys.back()), 201);
}

Reply Service::revokeSSHKey(Call& call) {
    Project* project = ownedProject(call.accountId, call.param(1));
    if (project == nullptr) {
        return notFound("project " + call.param(1));
    }
    for (auto& k : state_.sshKeys) {
        // Both IDs must match, so a key of another project answers not found.
        if (k.projectId == project->id && k.id == call.param(2)) {
            if (k.revokedAt > 0) {
                return failure(409, "INVALID_STATE", "SSH key " + k.id + " is already revoked");
            }
            k.revokedAt = now();
            return noContent();
        }
    }
    return notFound("SSH key " + call.param(2));
}

}  // namespace orvex::emulator
