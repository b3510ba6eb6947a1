/*
 * Holds the decoded replies of the project, VM and SSH-key operations. Item records such as
 * VMResponse double as single replies and as elements of the listing records, whose Fields tables
 * connect members to JSON keys. VM listings come in two forms: one keeps the items in a List, the
 * other passes them to callbacks during decoding and keeps none. Counts are decoded as separate
 * members and never derived from the items.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "client/records/fields.hpp"
#include "client/records/list.hpp"

// Records of the project, VM and SSH-key endpoints, members in the service's order.
namespace orvex::client {

// The reply of CreateProject as well as the item of ListProjectsResponse.
struct ProjectResponse {
    std::string ID;
    std::string Name;
    std::string IPv6Address;
    // 0 is also the starting value, so it can mean that the reply gave no quota. CreateProject
    // likewise leaves the quota out of its request unless it is above 0.
    int64_t QuotaMaxVMs = 0;
    std::string CreatedAt;
    std::string UpdatedAt;

    using Fields =
        FieldTable<Field<&ProjectResponse::ID, "id">, Field<&ProjectResponse::Name, "name">,
                   Field<&ProjectResponse::IPv6Address, "ipv6_address">,
                   Field<&ProjectResponse::QuotaMaxVMs, "quota_max_vms">,
                   Field<&ProjectResponse::CreatedAt, "created_at">,
                   Field<&ProjectResponse::UpdatedAt, "updated_at">>;

    bool operator==(const ProjectResponse&) const = default;
};

struct ListProjectsResponse {
    List<ProjectResponse> Projects;
    int64_t Count = 0;  // as the service reports it, not necessarily Projects.size()

    using Fields = FieldTable<Field<&ListProjectsResponse::Projects, "projects">,
                              Field<&ListProjectsResponse::Count, "count">>;

    bool operator==(const ListProjectsResponse&) const = default;
};

// Used in three places: GetVM returns it alone, ListVMsResponse keeps it in a list, and
// ListVMsStream hands it to a callback. A new member and its row reach all of them.
struct VMResponse {
    std::string ID;
    std::string ProjectID;
    std::string IPv6Address;
    std::string State;  // such as "running"
    int64_t MemoryMB = 0;
    int64_t VCPU = 0;
    std::string CreatedAt;

    using Fields =
        FieldTable<Field<&VMResponse::ID, "id">, Field<&VMResponse::ProjectID, "project_id">,
                   Field<&VMResponse::IPv6Address, "ipv6_address">,
                   Field<&VMResponse::State, "state">, Field<&VMResponse::MemoryMB, "memory_mb">,
                   Field<&VMResponse::VCPU, "vcpu">, Field<&VMResponse::CreatedAt, "created_at">>;

    bool operator==(const VMResponse&) const = default;
};

// Every VM stays in memory until the record is destroyed; the ListVMs overload that takes
// callbacks avoids that.
struct ListVMsResponse {
    List<VMResponse> VMs;
    int64_t Count = 0;

    using Fields =
        FieldTable<Field<&ListVMsResponse::VMs, "vms">, Field<&ListVMsResponse::Count, "count">>;

    bool operator==(const ListVMsResponse&) const = default;
};

// ListVMsResponse with the VMs handed on one by one instead of kept.
struct ListVMsStream {
    // Its callbacks must be set before decoding begins, as ListVMs does. They are std::function
    // members, which cannot be compared with each other, so this record has no operator== like its
    // neighbours.
    ItemStream<VMResponse> VMs;
    // The service's number, separate from VMs.count, which counts the items that were decoded.
    int64_t Count = 0;

    using Fields =
        FieldTable<Field<&ListVMsStream::VMs, "vms">, Field<&ListVMsStream::Count, "count">>;
};

// Names the VM's ID VMID with the key "vm_id", where VMResponse uses ID and "id"; pass this value
// to GetVM or DeleteVM.
struct SpawnVMResponse {
    std::string VMID;
    std::string ProjectID;
    std::string Status;
    std::string SSHCommand;
    std::string GuestIP;
    // Like ThawMs below, it stays 0 when the reply does not give it.
    int64_t BootMs = 0;

    using Fields = FieldTable<
        Field<&SpawnVMResponse::VMID, "vm_id">, Field<&SpawnVMResponse::ProjectID, "project_id">,
        Field<&SpawnVMResponse::Status, "status">,
        Field<&SpawnVMResponse::SSHCommand, "ssh_command">,
        Field<&SpawnVMResponse::GuestIP, "guest_ip">, Field<&SpawnVMResponse::BootMs, "boot_ms">>;

    bool operator==(const SpawnVMResponse&) const = default;
};

struct FreezeVMResponse {
    std::string ID;
    std::string State;
    // Decoded separately from State; nothing here keeps the two in step. False is also what a
    // reply without "frozen" leaves.
    bool Frozen = false;

    using Fields =
        FieldTable<Field<&FreezeVMResponse::ID, "id">, Field<&FreezeVMResponse::State, "state">,
                   Field<&FreezeVMResponse::Frozen, "frozen">>;

    bool operator==(const FreezeVMResponse&) const = default;
};

// Not interchangeable with FreezeVMResponse: the flag has another name and key, and there is a
// duration as well.
struct ThawVMResponse {
    std::string ID;
    std::string State;
    bool Thawed = false;
    int64_t ThawMs = 0;

    using Fields =
        FieldTable<Field<&ThawVMResponse::ID, "id">, Field<&ThawVMResponse::State, "state">,
                   Field<&ThawVMResponse::Thawed, "thawed">,
                   Field<&ThawVMResponse::ThawMs, "thaw_ms">>;

    bool operator==(const ThawVMResponse&) const = default;
};

// Returned by RegisterSSHKey for the new key and used as the item of ListSSHKeysResponse.
struct SSHKeyResponse {
    std::string ID;
    std::string ProjectID;
    std::string Name;
    std::string Fingerprint;  // as the service computes it; keys the configuration's ssh_keys
    std::string CreatedAt;
    // A plain string, unlike the optional APIKeyInfo::ExpiresAt, so a missing expiry shows up as
    // "".
    std::string ExpiresAt;
    // Test has_value() to see whether a key is revoked. The row has no omission rule, so an absent
    // value does not drop "revoked_at" from written JSON.
    std::optional<std::string> RevokedAt;  // absent for a key that is not revoked

    using Fields = FieldTable<
        Field<&SSHKeyResponse::ID, "id">, Field<&SSHKeyResponse::ProjectID, "project_id">,
        Field<&SSHKeyResponse::Name, "name">, Field<&SSHKeyResponse::Fingerprint, "fingerprint">,
        Field<&SSHKeyResponse::CreatedAt, "created_at">,
        Field<&SSHKeyResponse::ExpiresAt, "expires_at">,
        Field<&SSHKeyResponse::RevokedAt, "revoked_at">>;

    bool operator==(const SSHKeyResponse&) const = default;
};

struct ListSSHKeysResponse {
    // May include revoked keys, since each item carries its own RevokedAt; nothing here filters
    // them.
    List<SSHKeyResponse> Keys;
    int64_t Count = 0;

    using Fields = FieldTable<Field<&ListSSHKeysResponse::Keys, "keys">,
                              Field<&ListSSHKeysResponse::Count, "count">>;

    bool operator==(const ListSSHKeysResponse&) const = default;
};

}  // namespace orvex::client
