#pragma once

// Every record's JSON members in field order: the one place that ties a member to its key
// and its omission rule. Inner records come before the records that list them.

#include "client/json_schema.hpp"
#include "client/records/account.hpp"
#include "client/records/catalogue.hpp"
#include "client/records/projects.hpp"
#include "client/records/swarm.hpp"

namespace orvex::client {

constexpr JsonOmit kOmitEmpty = JsonOmit::WhenEmpty;

// Account and API keys.

template <>
struct JsonFields<MeResponse> {
    using R = MeResponse;
    static constexpr JsonField list[] = {
        jsonField<&R::ID>("id"),
        jsonField<&R::Email>("email"),
        jsonField<&R::CreatedAt>("created_at"),
    };
};

template <>
struct JsonFields<SignupResponse> {
    using R = SignupResponse;
    static constexpr JsonField list[] = {jsonField<&R::Message>("message")};
};

template <>
struct JsonFields<MessageResponse> {
    using R = MessageResponse;
    static constexpr JsonField list[] = {jsonField<&R::Message>("message")};
};

template <>
struct JsonFields<VerifyResponse> {
    using R = VerifyResponse;
    static constexpr JsonField list[] = {
        jsonField<&R::APIKey>("api_key"),
        jsonField<&R::APIKeyID>("api_key_id"),
    };
};

template <>
struct JsonFields<LoginResponse> {
    using R = LoginResponse;
    static constexpr JsonField list[] = {
        jsonField<&R::APIKey>("api_key"),
        jsonField<&R::APIKeyID>("api_key_id"),
    };
};

template <>
struct JsonFields<APIKeyInfo> {
    using R = APIKeyInfo;
    static constexpr JsonField list[] = {
        jsonField<&R::ID>("id"),
        jsonField<&R::Name>("name"),
        jsonField<&R::KeyPrefix>("key_prefix"),
        jsonField<&R::CreatedAt>("created_at"),
        jsonField<&R::ExpiresAt>("expires_at"),
    };
};

template <>
struct JsonFields<ListKeysResponse> {
    using R = ListKeysResponse;
    static constexpr JsonField list[] = {jsonField<&R::Keys>("keys")};
};

template <>
struct JsonFields<CreateKeyResponse> {
    using R = CreateKeyResponse;
    static constexpr JsonField list[] = {
        jsonField<&R::ID>("id"),
        jsonField<&R::Name>("name"),
        jsonField<&R::Key>("key"),
    };
};

// Projects, VMs and SSH keys.

template <>
struct JsonFields<ProjectResponse> {
    using R = ProjectResponse;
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
struct JsonFields<ListProjectsResponse> {
    using R = ListProjectsResponse;
    static constexpr JsonField list[] = {
        jsonField<&R::Projects>("projects"),
        jsonField<&R::Count>("count"),
    };
};

template <>
struct JsonFields<VMResponse> {
    using R = VMResponse;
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
struct JsonFields<ListVMsResponse> {
    using R = ListVMsResponse;
    static constexpr JsonField list[] = {
        jsonField<&R::VMs>("vms"),
        jsonField<&R::Count>("count"),
    };
};

template <>
struct JsonFields<ListVMsStream> {
    using R = ListVMsStream;
    static constexpr JsonField list[] = {
        jsonField<&R::VMs>("vms"),
        jsonField<&R::Count>("count"),
    };
};

template <>
struct JsonFields<SpawnVMResponse> {
    using R = SpawnVMResponse;
    static constexpr JsonField list[] = {
        jsonField<&R::VMID>("vm_id"),       jsonField<&R::ProjectID>("project_id"),
        jsonField<&R::Status>("status"),    jsonField<&R::SSHCommand>("ssh_command"),
        jsonField<&R::GuestIP>("guest_ip"), jsonField<&R::BootMs>("boot_ms"),
    };
};

template <>
struct JsonFields<FreezeVMResponse> {
    using R = FreezeVMResponse;
    static constexpr JsonField list[] = {
        jsonField<&R::ID>("id"),
        jsonField<&R::State>("state"),
        jsonField<&R::Frozen>("frozen"),
    };
};

template <>
struct JsonFields<ThawVMResponse> {
    using R = ThawVMResponse;
    static constexpr JsonField list[] = {
        jsonField<&R::ID>("id"),
        jsonField<&R::State>("state"),
        jsonField<&R::Thawed>("thawed"),
        jsonField<&R::ThawMs>("thaw_ms"),
    };
};

template <>
struct JsonFields<SSHKeyResponse> {
    using R = SSHKeyResponse;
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
struct JsonFields<ListSSHKeysResponse> {
    using R = ListSSHKeysResponse;
    static constexpr JsonField list[] = {
        jsonField<&R::Keys>("keys"),
        jsonField<&R::Count>("count"),
    };
};

// Swarms and jobs: the request records first.

template <>
struct JsonFields<SpawnBatchOptions> {
    using R = SpawnBatchOptions;
    static constexpr JsonField list[] = {
        jsonField<&R::Count>("count"),
        jsonField<&R::BlueprintID>("blueprint_id", kOmitEmpty),
        jsonField<&R::FlavorID>("flavor_id"),
        jsonField<&R::SwarmName>("swarm_name"),
    };
};

template <>
struct JsonFields<SwarmRunOptions> {
    using R = SwarmRunOptions;
    static constexpr JsonField list[] = {
        jsonField<&R::Command>("command"),
        jsonField<&R::TimeoutSeconds>("timeout_seconds", kOmitEmpty),
        jsonField<&R::Parallel>("parallel", kOmitEmpty),
        jsonField<&R::SSHPrivateKey>("ssh_private_key"),
    };
};

template <>
struct JsonFields<ScatterOptions> {
    using R = ScatterOptions;
    static constexpr JsonField list[] = {
        jsonField<&R::Command>("command"),
        jsonField<&R::Inputs>("inputs"),
        jsonField<&R::TimeoutSeconds>("timeout_seconds", kOmitEmpty),
        jsonField<&R::SSHPrivateKey>("ssh_private_key"),
    };
};

template <>
struct JsonFields<SpawnBatchResponse> {
    using R = SpawnBatchResponse;
    static constexpr JsonField list[] = {
        jsonField<&R::SwarmID>("swarm_id"), jsonField<&R::SwarmName>("swarm_name"),
        jsonField<&R::VMIDs>("vm_ids"),     jsonField<&R::Count>("count"),
        jsonField<&R::Status>("status"),
    };
};

template <>
struct JsonFields<SwarmRunResponse> {
    using R = SwarmRunResponse;
    static constexpr JsonField list[] = {
        jsonField<&R::JobID>("job_id"),
        jsonField<&R::Status>("status"),
        jsonField<&R::VMCount>("vm_count"),
    };
};

template <>
struct JsonFields<ScatterAssignment> {
    using R = ScatterAssignment;
    static constexpr JsonField list[] = {
        jsonField<&R::VMID>("vm_id"),
        jsonField<&R::Input>("input"),
    };
};

template <>
struct JsonFields<ScatterResponse> {
    using R = ScatterResponse;
    static constexpr JsonField list[] = {
        jsonField<&R::JobID>("job_id"),
        jsonField<&R::Assignments>("assignments"),
    };
};

template <>
struct JsonFields<SwarmDeleteResponse> {
    using R = SwarmDeleteResponse;
    static constexpr JsonField list[] = {
        jsonField<&R::Deleted>("deleted"),
        jsonField<&R::VMsDestroyed>("vms_destroyed"),
    };
};

template <>
struct JsonFields<SwarmResponse> {
    using R = SwarmResponse;
    static constexpr JsonField list[] = {
        jsonField<&R::ID>("id"),
        jsonField<&R::Name>("name"),
        jsonField<&R::VMCount>("vm_count"),
        jsonField<&R::Status>("status"),
        jsonField<&R::CreatedAt>("created_at"),
    };
};

template <>
struct JsonFields<ListSwarmsResponse> {
    using R = ListSwarmsResponse;
    static constexpr JsonField list[] = {
        jsonField<&R::Swarms>("swarms"),
        jsonField<&R::Count>("count"),
    };
};

template <>
struct JsonFields<JobStatusResponse> {
    using R = JobStatusResponse;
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
struct JsonFields<JobResultItem> {
    using R = JobResultItem;
    static constexpr JsonField list[] = {
        jsonField<&R::VMID>("vm_id"),         jsonField<&R::Input>("input", kOmitEmpty),
        jsonField<&R::ExitCode>("exit_code"), jsonField<&R::Stdout>("stdout"),
        jsonField<&R::Stderr>("stderr"),      jsonField<&R::DurationMs>("duration_ms"),
    };
};

template <>
struct JsonFields<JobResultsResponse> {
    using R = JobResultsResponse;
    static constexpr JsonField list[] = {
        jsonField<&R::JobID>("job_id"),
        jsonField<&R::Results>("results"),
    };
};

// Catalogue, balance and usage.

template <>
struct JsonFields<BlueprintResponse> {
    using R = BlueprintResponse;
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
struct JsonFields<ListBlueprintsResponse> {
    using R = ListBlueprintsResponse;
    static constexpr JsonField list[] = {
        jsonField<&R::Blueprints>("blueprints"),
        jsonField<&R::Count>("count"),
    };
};

template <>
struct JsonFields<TierResponse> {
    using R = TierResponse;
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
struct JsonFields<ListTiersResponse> {
    using R = ListTiersResponse;
    static constexpr JsonField list[] = {
        jsonField<&R::Tiers>("tiers"),
        jsonField<&R::Count>("count"),
    };
};

template <>
struct JsonFields<BalanceResponse> {
    using R = BalanceResponse;
    static constexpr JsonField list[] = {
        jsonField<&R::ProjectID>("project_id"),
        jsonField<&R::Balance>("balance"),
        jsonField<&R::UpdatedAt>("updated_at"),
    };
};

template <>
struct JsonFields<TransactionResponse> {
    using R = TransactionResponse;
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
struct JsonFields<BalanceTransactionsResponse> {
    using R = BalanceTransactionsResponse;
    static constexpr JsonField list[] = {
        jsonField<&R::Transactions>("transactions"),
        jsonField<&R::Count>("count"),
    };
};

template <>
struct JsonFields<UsageRecordResponse> {
    using R = UsageRecordResponse;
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
struct JsonFields<ListUsageResponse> {
    using R = ListUsageResponse;
    static constexpr JsonField list[] = {
        jsonField<&R::Records>("records"),
        jsonField<&R::Count>("count"),
        jsonField<&R::TotalOCUs>("total_ocus"),
    };
};

// The description of a record as the decoder and the writers use it.
template <class R>
constexpr const JsonType& jsonTypeOf() {
    return JsonTypeOf<R>::type;
}

}  // namespace orvex::client
