#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "client/records/list.hpp"

// Records of the project, VM and SSH-key endpoints, members in the service's order.
namespace orvex::client {

struct ProjectResponse {
    std::string ID;
    std::string Name;
    std::string IPv6Address;
    int64_t QuotaMaxVMs = 0;
    std::string CreatedAt;
    std::string UpdatedAt;

    bool operator==(const ProjectResponse&) const = default;
};

struct ListProjectsResponse {
    List<ProjectResponse> Projects;
    int64_t Count = 0;  // as the service reports it, not necessarily Projects.size()

    bool operator==(const ListProjectsResponse&) const = default;
};

struct VMResponse {
    std::string ID;
    std::string ProjectID;
    std::string IPv6Address;
    std::string State;  // such as "running"
    int64_t MemoryMB = 0;
    int64_t VCPU = 0;
    std::string CreatedAt;

    bool operator==(const VMResponse&) const = default;
};

struct ListVMsResponse {
    List<VMResponse> VMs;
    int64_t Count = 0;

    bool operator==(const ListVMsResponse&) const = default;
};

// ListVMsResponse with the VMs handed on one by one instead of kept.
struct ListVMsStream {
    ItemStream<VMResponse> VMs;
    int64_t Count = 0;
};

struct SpawnVMResponse {
    std::string VMID;
    std::string ProjectID;
    std::string Status;
    std::string SSHCommand;
    std::string GuestIP;
    int64_t BootMs = 0;

    bool operator==(const SpawnVMResponse&) const = default;
};

struct FreezeVMResponse {
    std::string ID;
    std::string State;
    bool Frozen = false;

    bool operator==(const FreezeVMResponse&) const = default;
};

struct ThawVMResponse {
    std::string ID;
    std::string State;
    bool Thawed = false;
    int64_t ThawMs = 0;

    bool operator==(const ThawVMResponse&) const = default;
};

struct SSHKeyResponse {
    std::string ID;
    std::string ProjectID;
    std::string Name;
    std::string Fingerprint;  // as the service computes it; keys the configuration's ssh_keys
    std::string CreatedAt;
    std::string ExpiresAt;
    std::optional<std::string> RevokedAt;  // absent for a key that is not revoked

    bool operator==(const SSHKeyResponse&) const = default;
};

struct ListSSHKeysResponse {
    List<SSHKeyResponse> Keys;
    int64_t Count = 0;

    bool operator==(const ListSSHKeysResponse&) const = default;
};

}  // namespace orvex::client
