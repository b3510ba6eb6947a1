#pragma once

// Every record's JSON members in field order: the one place that ties a member to its key
// and its omission rule. Inner records come before the records that list them.

#include "client/records/account.hpp"
#include "client/records/catalogue.hpp"
#include "client/records/projects.hpp"
#include "client/records/swarm.hpp"
#include "json/schema.hpp"

namespace orvex::json {

template <class T>
struct JsonTypeOf<client::List<T>> {
    static constexpr JsonType type = jsonListType<T, JsonListOps<client::List<T>, T>>();
};

// Decoded like a List; there are no items to write.
template <class T>
struct JsonTypeOf<client::ItemStream<T>> {
    static constexpr JsonType type = jsonListType<T, JsonStreamOps<client::ItemStream<T>, T>>();
};

constexpr JsonOmit kOmitEmpty = JsonOmit::WhenEmpty;

// Account and API keys.

template <>
struct JsonFields<client::MeResponse> {
    using R = client::MeResponse;
    static constexpr JsonField list[] = {
        jsonField<&R::ID>("id"),
        jsonField<&R::Email>("email"),
        jsonField<&R::CreatedAt>("created_at"),
    };
};

template <>
struct JsonFields<client::SignupResponse> {
    using R = client::SignupResponse;
    static constexpr JsonField list[] = {jsonField<&R::Message>("message")};
};

template <>
struct JsonFields<client::MessageResponse> {
    using R = client::MessageResponse;
    static constexpr JsonField list[] = {jsonField<&R::Message>("message")};
};

template <>
struct JsonFields<client::VerifyResponse> {
    using R = client::VerifyResponse;
    static constexpr JsonField list[] = {
        jsonField<&R::APIKey>("api_key"),
        jsonField<&R::APIKeyID>("api_key_id"),
    };
};

template <>
struct JsonFields<client::LoginResponse> {
    using R = client::LoginResponse;
    static constexpr JsonField list[] = {
        jsonField<&R::APIKey>("api_key"),
        jsonField<&R::APIKeyID>("api_key_id"),
    };
};

template <>
struct JsonFields<client::APIKeyInfo> {
    using R = client::APIKeyInfo;
    static constexpr JsonField list[] = {
        jsonField<&R::ID>("id"),
        jsonField<&R::Name>("name"),
        jsonField<&R::KeyPrefix>("key_prefix"),
        jsonField<&R::CreatedAt>("created_at"),
        jsonField<&R::ExpiresAt>("expires_at"),
    };
};

template <>
struct JsonFields<client::ListKeysResponse> {
    using R = client::ListKeysResponse;
    static constexpr JsonField list[] = {jsonField<&R::Keys>("keys")};
};

template <>
struct JsonFields<client::CreateKeyResponse> {
    using R = client::CreateKeyResponse;
    static constexpr JsonField list[] = {
        jsonField<&R::ID>("id"),
        jsonField<&R::Name>("name"),
        jsonField<&R::Key>("key"),
    };
};

// Projects, VMs and SSH keys.

template <>
struct JsonFields<client::ProjectResponse> {
    using R = client::ProjectResponse;
    static constexpr JsonField list[] = {
        jsonField<&R::ID>("id"),
        jsonField<&R::Name>("name"),
        jsonField<&R::IPv6Address>("ipv6_address"),
        jsonField<&R::QuotaMaxVMs>("quota_max_vms"),
        jsonField<&R::CreatedAt>("created_at"),
        jsonField<&R::UpdatedAt>("updated_at"),
    };
};

template <>
struct JsonFields<client::ListProjectsResponse> {
    using R = client::ListProjectsResponse;
    static constexpr JsonField list[] = {
        jsonField<&R::Projects>("projects"),
        jsonField<&R::Count>("count"),
    };
};

template <>
struct JsonFields<client::VMResponse> {
    using R = client::VMResponse;
    static constexpr JsonField list[] = {
        jsonField<&R::ID>("id"),
        jsonField<&R::ProjectID>("project_id"),
        jsonField<&R::IPv6Address>("ipv6_address"),
        jsonField<&R::State>("state"),
        jsonField<&R::MemoryMB>("memory_mb"),
        jsonField<&R::VCPU>("vcpu"),
        jsonField<&R::CreatedAt>("created_at"),
    };
};

template <>
struct JsonFields<client::ListVMsResponse> {
    using R = client::ListVMsResponse;
    static constexpr JsonField list[] = {
        jsonField<&R::VMs>("vms"),
        jsonField<&R::Count>("count"),
    };
};

template <>
struct JsonFields<client::ListVMsStream> {
    using R = client::ListVMsStream;
    static constexpr JsonField list[] = {
        jsonField<&R::VMs>("vms"),
        jsonField<&R::Count>("count"),
    };
};

template <>
struct JsonFields<client::SpawnVMResponse> {
    using R = client::SpawnVMResponse;
    static constexpr JsonField list[] = {
        jsonField<&R::VMID>("vm_id"),       jsonField<&R::ProjectID>("project_id"),
        jsonField<&R::Status>("status"),    jsonField<&R::SSHCommand>("ssh_command"),
        jsonField<&R::GuestIP>("guest_ip"), jsonField<&R::BootMs>("boot_ms"),
    };
};

template <>
struct JsonFields<client::FreezeVMResponse> {
    using R = client::FreezeVMResponse;
    static constexpr JsonField list[] = {
        jsonField<&R::ID>("id"),
        jsonField<&R::State>("state"),
        jsonField<&R::Frozen>("frozen"),
    };
};

template <>
struct JsonFields<client::ThawVMResponse> {
    using R = client::ThawVMResponse;
    static constexpr JsonField list[] = {
        jsonField<&R::ID>("id"),
        jsonField<&R::State>("state"),
        jsonField<&R::Thawed>("thawed"),
        jsonField<&R::ThawMs>("thaw_ms"),
    };
};

template <>
struct JsonFields<client::SSHKeyResponse> {
    using R = client::SSHKeyResponse;
    static constexpr JsonField list[] = {
        jsonField<&R::ID>("id"),
        jsonField<&R::ProjectID>("project_id"),
        jsonField<&R::Name>("name"),
        jsonField<&R::Fingerprint>("fingerprint"),
        jsonField<&R::CreatedAt>("created_at"),
        jsonField<&R::ExpiresAt>("expires_at"),
        jsonField<&R::RevokedAt>("revoked_at"),
    };
};

template <>
struct JsonFields<client::ListSSHKeysResponse> {
    using R = client::ListSSHKeysResponse;
    static constexpr JsonField list[] = {
        jsonField<&R::Keys>("keys"),
        jsonField<&R::Count>("count"),
    };
};

// Swarms and jobs: the request records first.

template <>
struct JsonFields<client::SpawnBatchOptions> {
    using R = client::SpawnBatchOptions;
    static constexpr JsonField list[] = {
        jsonField<&R::Count>("count"),
        jsonField<&R::BlueprintID>("blueprint_id", kOmitEmpty),
        jsonField<&R::FlavorID>("flavor_id"),
        jsonField<&R::SwarmName>("swarm_name"),
    };
};

template <>
struct JsonFields<client::SwarmRunOptions> {
    using R = client::SwarmRunOptions;
    static constexpr JsonField list[] = {
        jsonField<&R::Command>("command"),
        jsonField<&R::TimeoutSeconds>("timeout_seconds", kOmitEmpty),
        jsonField<&R::Parallel>("parallel", kOmitEmpty),
        jsonField<&R::SSHPrivateKey>("ssh_private_key"),
    };
};

template <>
struct JsonFields<client::ScatterOptions> {
    using R = client::ScatterOptions;
    static constexpr JsonField list[] = {
        jsonField<&R::Command>("command"),
        jsonField<&R::Inputs>("inputs"),
        jsonField<&R::TimeoutSeconds>("timeout_seconds", kOmitEmpty),
        jsonField<&R::SSHPrivateKey>("ssh_private_key"),
    };
};

template <>
struct JsonFields<client::SpawnBatchResponse> {
    using R = client::SpawnBatchResponse;
    static constexpr JsonField list[] = {
        jsonField<&R::SwarmID>("swarm_id"), jsonField<&R::SwarmName>("swarm_name"),
        jsonField<&R::VMIDs>("vm_ids"),     jsonField<&R::Count>("count"),
        jsonField<&R::Status>("status"),
    };
};

template <>
struct JsonFields<client::SwarmRunResponse> {
    using R = client::SwarmRunResponse;
    static constexpr JsonField list[] = {
        jsonField<&R::JobID>("job_id"),
        jsonField<&R::Status>("status"),
        jsonField<&R::VMCount>("vm_count"),
    };
};

template <>
struct JsonFields<client::ScatterAssignment> {
    using R = client::ScatterAssignment;
    static constexpr JsonField list[] = {
        jsonField<&R::VMID>("vm_id"),
        jsonField<&R::Input>("input"),
    };
};

template <>
struct JsonFields<client::ScatterResponse> {
    using R = client::ScatterResponse;
    static constexpr JsonField list[] = {
        jsonField<&R::JobID>("job_id"),
        jsonField<&R::Assignments>("assignments"),
    };
};

template <>
struct JsonFields<client::SwarmDeleteResponse> {
    using R = client::SwarmDeleteResponse;
    static constexpr JsonField list[] = {
        jsonField<&R::Deleted>("deleted"),
        jsonField<&R::VMsDestroyed>("vms_destroyed"),
    };
};

template <>
struct JsonFields<client::SwarmResponse> {
    using R = client::SwarmResponse;
    static constexpr JsonField list[] = {
        jsonField<&R::ID>("id"),
        jsonField<&R::Name>("name"),
        jsonField<&R::VMCount>("vm_count"),
        jsonField<&R::Status>("status"),
        jsonField<&R::CreatedAt>("created_at"),
    };
};

template <>
struct JsonFields<client::ListSwarmsResponse> {
    using R = client::ListSwarmsResponse;
    static constexpr JsonField list[] = {
        jsonField<&R::Swarms>("swarms"),
        jsonField<&R::Count>("count"),
    };
};

template <>
struct JsonFields<client::JobStatusResponse> {
    using R = client::JobStatusResponse;
    static constexpr JsonField list[] = {
        jsonField<&R::ID>("id"),
        jsonField<&R::SwarmID>("swarm_id"),
        jsonField<&R::Command>("command"),
        jsonField<&R::Status>("status"),
        jsonField<&R::VMCount>("vm_count"),
        jsonField<&R::Completed>("completed"),
        jsonField<&R::Failed>("failed"),
        jsonField<&R::CreatedAt>("created_at", kOmitEmpty),
        jsonField<&R::CompletedAt>("completed_at", kOmitEmpty),
    };
};

template <>
struct JsonFields<client::JobResultItem> {
    using R = client::JobResultItem;
    static constexpr JsonField list[] = {
        jsonField<&R::VMID>("vm_id"),         jsonField<&R::Input>("input", kOmitEmpty),
        jsonField<&R::ExitCode>("exit_code"), jsonField<&R::Stdout>("stdout"),
        jsonField<&R::Stderr>("stderr"),      jsonField<&R::DurationMs>("duration_ms"),
    };
};

template <>
struct JsonFields<client::JobResultsResponse> {
    using R = client::JobResultsResponse;
    static constexpr JsonField list[] = {
        jsonField<&R::JobID>("job_id"),
        jsonField<&R::Results>("results"),
    };
};

// Catalogue, balance and usage.

template <>
struct JsonFields<client::BlueprintResponse> {
    using R = client::BlueprintResponse;
    static constexpr JsonField list[] = {
        jsonField<&R::ID>("id"),
        jsonField<&R::Name>("name"),
        jsonField<&R::Version>("version"),
        jsonField<&R::Description>("description"),
        jsonField<&R::MinMemoryMB>("min_memory_mb"),
        jsonField<&R::RecommendedMemoryMB>("recommended_memory_mb"),
        jsonField<&R::MinVCPU>("min_vcpu"),
        jsonField<&R::Tools>("tools"),
        jsonField<&R::Tags>("tags"),
    };
};

template <>
struct JsonFields<client::ListBlueprintsResponse> {
    using R = client::ListBlueprintsResponse;
    static constexpr JsonField list[] = {
        jsonField<&R::Blueprints>("blueprints"),
        jsonField<&R::Count>("count"),
    };
};

template <>
struct JsonFields<client::TierResponse> {
    using R = client::TierResponse;
    static constexpr JsonField list[] = {
        jsonField<&R::ID>("id"),
        jsonField<&R::Name>("name"),
        jsonField<&R::VCPU>("vcpu"),
        jsonField<&R::MemoryMB>("memory_mb"),
        jsonField<&R::DiskGB>("disk_gb"),
        jsonField<&R::PriceOCUPerMin>("price_ocu_per_min"),
        jsonField<&R::Description>("description"),
    };
};

template <>
struct JsonFields<client::ListTiersResponse> {
    using R = client::ListTiersResponse;
    static constexpr JsonField list[] = {
        jsonField<&R::Tiers>("tiers"),
        jsonField<&R::Count>("count"),
    };
};

template <>
struct JsonFields<client::BalanceResponse> {
    using R = client::BalanceResponse;
    static constexpr JsonField list[] = {
        jsonField<&R::ProjectID>("project_id"),
        jsonField<&R::Balance>("balance"),
        jsonField<&R::UpdatedAt>("updated_at"),
    };
};

template <>
struct JsonFields<client::TransactionResponse> {
    using R = client::TransactionResponse;
    static constexpr JsonField list[] = {
        jsonField<&R::ID>("id"),
        jsonField<&R::ProjectID>("project_id"),
        jsonField<&R::Type>("type"),
        jsonField<&R::Amount>("amount"),
        jsonField<&R::Description>("description"),
        jsonField<&R::CreatedAt>("created_at"),
    };
};

template <>
struct JsonFields<client::BalanceTransactionsResponse> {
    using R = client::BalanceTransactionsResponse;
    static constexpr JsonField list[] = {
        jsonField<&R::Transactions>("transactions"),
        jsonField<&R::Count>("count"),
    };
};

template <>
struct JsonFields<client::TransactionOutput> {
    using R = client::TransactionOutput;
    static constexpr JsonField list[] = {
        jsonField<&R::ID>("id"),
        jsonField<&R::Type>("type"),
        jsonField<&R::Amount>("amount"),
        jsonField<&R::Description>("description"),
        jsonField<&R::CreatedAt>("created_at"),
    };
};

template <>
struct JsonFields<client::BalanceOutput> {
    using R = client::BalanceOutput;
    static constexpr JsonField list[] = {
        jsonField<&R::ProjectID>("project_id"),
        jsonField<&R::Balance>("balance"),
        jsonField<&R::UpdatedAt>("updated_at"),
        jsonField<&R::Transactions>("transactions"),
    };
};

template <>
struct JsonFields<client::UsageRecordResponse> {
    using R = client::UsageRecordResponse;
    static constexpr JsonField list[] = {
        jsonField<&R::ID>("id"),
        jsonField<&R::ProjectID>("project_id"),
        jsonField<&R::VMID>("vm_id"),
        jsonField<&R::TierID>("tier_id"),
        jsonField<&R::StartTime>("start_time"),
        jsonField<&R::EndTime>("end_time", kOmitEmpty),
        jsonField<&R::OCUs>("ocus"),
    };
};

template <>
struct JsonFields<client::ListUsageResponse> {
    using R = client::ListUsageResponse;
    static constexpr JsonField list[] = {
        jsonField<&R::Records>("records"),
        jsonField<&R::Count>("count"),
        jsonField<&R::TotalOCUs>("total_ocus"),
    };
};

}  // namespace orvex::json
