#include <array>
#include <sstream>

#include "clock.hpp"
#include "service.hpp"

namespace orvex::emulator {

using nlohmann::json;

namespace {

// Keys are good for a year, so that a forgotten key does not open VMs for ever.
constexpr std::int64_t kKeyLifetime = 365LL * 86400;

constexpr std::array kKeyTypes = {"ssh-ed25519",        "ssh-rsa",
                                  "ecdsa-sha2-nistp256", "ecdsa-sha2-nistp384",
                                  "ecdsa-sha2-nistp521", "sk-ssh-ed25519@openssh.com",
                                  "sk-ecdsa-sha2-nistp256@openssh.com"};

// The OpenSSH fingerprint of a public key line ("type base64 [comment]"): "SHA256:" and the
// unpadded base64 of the SHA-256 of the decoded key blob. The blob must name the same type.
Checked<std::string> fingerprintOf(const std::string& line) {
  std::istringstream words(line);
  std::string type;
  std::string encoded;
  words >> type >> encoded;
  bool known = false;
  for (const char* t : kKeyTypes) {
    known = known || type == t;
  }
  if (!known) {
    return std::unexpected(invalid("public_key must be an OpenSSH public key line (ssh-ed25519, ssh-rsa, ecdsa-...)"));
  }
  auto blob = base64Decode(encoded);
  if (!blob || blob->size() < 4) {
    return std::unexpected(invalid("public_key has no valid base64 key data"));
  }
  auto len = (static_cast<std::size_t>(static_cast<unsigned char>((*blob)[0])) << 24) |
             (static_cast<std::size_t>(static_cast<unsigned char>((*blob)[1])) << 16) |
             (static_cast<std::size_t>(static_cast<unsigned char>((*blob)[2])) << 8) |
             static_cast<std::size_t>(static_cast<unsigned char>((*blob)[3]));
  if (len > blob->size() - 4 || blob->substr(4, len) != type) {
    return std::unexpected(invalid("public_key data does not match its type " + type));
  }
  return "SHA256:" + base64Encode(sha256(*blob), false);
}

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
  auto body = objectBody(call.req.body, false);
  if (!body) {
    return body.error();
  }
  auto publicKey = requiredString(*body, "public_key");
  auto name = optionalString(*body, "name");
  if (!publicKey) {
    return publicKey.error();
  }
  if (!name) {
    return name.error();
  }
  if (publicKey->size() > 16384 || name->value_or("").size() > 100) {
    return invalid("public_key or name is too long");
  }
  auto fingerprint = fingerprintOf(*publicKey);
  if (!fingerprint) {
    return fingerprint.error();
  }
  for (const auto& k : state_.sshKeys) {
    if (k.projectId == project->id && k.revokedAt == 0 && k.fingerprint == *fingerprint) {
      // The fingerprint stands last and on its own, so that a client can pick it out of the text.
      return failure(409, "DUPLICATE_KEY", "this project already has the SSH key " + *fingerprint);
    }
  }
  state_.sshKeys.push_back({newUUID(), project->id, name->value_or(""), *publicKey, *fingerprint, nowSeconds(), 0});
  return ok(keyJson(state_.sshKeys.back()), 201);
}

Reply Service::revokeSSHKey(Call& call) {
  Project* project = ownedProject(call.accountId, call.param(1));
  if (project == nullptr) {
    return notFound("project " + call.param(1));
  }
  for (auto& k : state_.sshKeys) {
    if (k.projectId == project->id && k.id == call.param(2)) {
      if (k.revokedAt > 0) {
        return failure(409, "INVALID_STATE", "SSH key " + k.id + " is already revoked");
      }
      k.revokedAt = nowSeconds();
      return noContent();
    }
  }
  return notFound("SSH key " + call.param(2));
}

}  // namespace orvex::emulator
