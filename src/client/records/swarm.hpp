/*
 * Plain data records for creating, running commands on, listing and deleting swarms of VMs, and
 * for following the jobs that result. Each record pairs its members with a Fields table that ties
 * a member pointer to a wire name and, where wanted, an Omit rule. The records hold no logic and
 * check nothing, so counts, statuses and dates stay as they were filled in. A job ID handed out by
 * a run or scatter reply is the key that the job status and job results records carry again.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "client/records/fields.hpp"
#include "client/records/list.hpp"

// Records of the swarm and job endpoints, members in the service's order.
namespace orvex::client {

// Request records: sent with their members in this order, empty ones left out where noted.

struct SpawnBatchOptions {
    // Fields has to stand below the members in each record, because a pointer to a member can only
    // be named inside the class once that member has been declared.
    int64_t Count = 0;        // number of VMs to create; sent even when 0
    std::string BlueprintID;  // left out when empty
    std::string FlavorID;     // the sizing flavour
    // Has no Omit rule, unlike BlueprintID, so an empty name is sent too.
    std::string SwarmName;

    using Fields =
        FieldTable<Field<&SpawnBatchOptions::Count, "count">,
                   Field<&SpawnBatchOptions::BlueprintID, "blueprint_id", Omit::WhenEmpty>,
                   Field<&SpawnBatchOptions::FlavorID, "flavor_id">,
                   Field<&SpawnBatchOptions::SwarmName, "swarm_name">>;

    // Compares member by member; Fields is only a type alias and takes no part. A new member joins
    // the comparison by itself, but it must be added to Fields by hand or nothing ties it to a
    // wire name.
    bool operator==(const SpawnBatchOptions&) const = default;
};

// One command for a whole swarm. The record has no swarm ID, so the caller must say separately
// which swarm is meant.
struct SwarmRunOptions {
    std::string Command;
    int64_t TimeoutSeconds = 0;  // left out when 0
    // Because false is left out, a false set on purpose and one never set look the same in the
    // request.
    bool Parallel = false;       // left out when false
    std::string SSHPrivateKey;   // the key file's content; sent even when empty

    using Fields =
        FieldTable<Field<&SwarmRunOptions::Command, "command">,
                   Field<&SwarmRunOptions::TimeoutSeconds, "timeout_seconds", Omit::WhenEmpty>,
                   Field<&SwarmRunOptions::Parallel, "parallel", Omit::WhenEmpty>,
                   Field<&SwarmRunOptions::SSHPrivateKey, "ssh_private_key">>;

    bool operator==(const SwarmRunOptions&) const = default;
};

// One command template with many inputs: a Command of "echo $INPUT" with the Inputs "a" and "b"
// stands for "echo a" and "echo b". ScatterResponse tells which VM got which input.
struct ScatterOptions {
    std::string Command;         // template; the service replaces $INPUT
    List<std::string> Inputs;    // null when absent
    int64_t TimeoutSeconds = 0;  // per VM; left out when 0
    // Sent even when empty, as in SwarmRunOptions, since it has no Omit rule.
    std::string SSHPrivateKey;

    using Fields =
        FieldTable<Field<&ScatterOptions::Command, "command">,
                   Field<&ScatterOptions::Inputs, "inputs">,
                   Field<&ScatterOptions::TimeoutSeconds, "timeout_seconds", Omit::WhenEmpty>,
                   Field<&ScatterOptions::SSHPrivateKey, "ssh_private_key">>;

    bool operator==(const ScatterOptions&) const = default;
};

// Response records.

struct SpawnBatchResponse {
    std::string SwarmID;
    std::string SwarmName;
    List<std::string> VMIDs;
    // A number of its own beside VMIDs; nothing here keeps the two equal, so loop over the list
    // rather than up to Count.
    int64_t Count = 0;
    std::string Status;

    using Fields = FieldTable<Field<&SpawnBatchResponse::SwarmID, "swarm_id">,
                              Field<&SpawnBatchResponse::SwarmName, "swarm_name">,
                              Field<&SpawnBatchResponse::VMIDs, "vm_ids">,
                              Field<&SpawnBatchResponse::Count, "count">,
                              Field<&SpawnBatchResponse::Status, "status">>;

    bool operator==(const SpawnBatchResponse&) const = default;
};

// Names the job but holds no output; the output of each VM is in JobResultItem.
struct SwarmRunResponse {
    std::string JobID;
    std::string Status;
    // A plain integer has no absent state: 0 is also what a record holds before it is filled.
    int64_t VMCount = 0;

    using Fields = FieldTable<Field<&SwarmRunResponse::JobID, "job_id">,
                              Field<&SwarmRunResponse::Status, "status">,
                              Field<&SwarmRunResponse::VMCount, "vm_count">>;

    bool operator==(const SwarmRunResponse&) const = default;
};

// Ties one VM to one input. JobResultItem uses the same two wire names, so a result can be matched
// to its assignment.
struct ScatterAssignment {
    std::string VMID;
    std::string Input;

    using Fields = FieldTable<Field<&ScatterAssignment::VMID, "vm_id">,
                              Field<&ScatterAssignment::Input, "input">>;

    bool operator==(const ScatterAssignment&) const = default;
};

struct ScatterResponse {
    std::string JobID;
    List<ScatterAssignment> Assignments;

    using Fields = FieldTable<Field<&ScatterResponse::JobID, "job_id">,
                              Field<&ScatterResponse::Assignments, "assignments">>;

    bool operator==(const ScatterResponse&) const = default;
};

// The defaults, false and 0, make a record that was never filled read as nothing deleted.
struct SwarmDeleteResponse {
    bool Deleted = false;
    int64_t VMsDestroyed = 0;

    using Fields = FieldTable<Field<&SwarmDeleteResponse::Deleted, "deleted">,
                              Field<&SwarmDeleteResponse::VMsDestroyed, "vms_destroyed">>;

    bool operator==(const SwarmDeleteResponse&) const = default;
};

// Written by `swarm list/show --json`, every member always.
struct SwarmResponse {
    std::string ID;
    std::string Name;
    int64_t VMCount = 0;
    std::string Status;  // pending, active, draining or terminated
    // Kept as text, so an unusual date survives unchanged; whoever needs a point in time has to
    // parse it.
    std::string CreatedAt;

    using Fields = FieldTable<Field<&SwarmResponse::ID, "id">, Field<&SwarmResponse::Name, "name">,
                              Field<&SwarmResponse::VMCount, "vm_count">,
                              Field<&SwarmResponse::Status, "status">,
                              Field<&SwarmResponse::CreatedAt, "created_at">>;

    bool operator==(const SwarmResponse&) const = default;
};

struct ListSwarmsResponse {
    List<SwarmResponse> Swarms;
    // Separate from the length of Swarms, and nothing in the record ties them together.
    int64_t Count = 0;

    using Fields = FieldTable<Field<&ListSwarmsResponse::Swarms, "swarms">,
                              Field<&ListSwarmsResponse::Count, "count">>;

    bool operator==(const ListSwarmsResponse&) const = default;
};

// Written by `swarm job --json`: CreatedAt is left out when empty, CompletedAt when absent.
struct JobStatusResponse {
    std::string ID;
    std::string SwarmID;
    std::string Command;
    std::string Status;
    int64_t VMCount = 0;
    int64_t Completed = 0;
    int64_t Failed = 0;
    std::string CreatedAt;
    // An optional keeps no value apart from an empty text, so the two compare unequal. CreatedAt,
    // a plain string, has only the empty text to mean missing.
    std::optional<std::string> CompletedAt;

    using Fields = FieldTable<
        Field<&JobStatusResponse::ID, "id">, Field<&JobStatusResponse::SwarmID, "swarm_id">,
        Field<&JobStatusResponse::Command, "command">, Field<&JobStatusResponse::Status, "status">,
        Field<&JobStatusResponse::VMCount, "vm_count">,
        Field<&JobStatusResponse::Completed, "completed">,
        Field<&JobStatusResponse::Failed, "failed">,
        Field<&JobStatusResponse::CreatedAt, "created_at", Omit::WhenEmpty>,
        Field<&JobStatusResponse::CompletedAt, "completed_at", Omit::WhenEmpty>>;

    bool operator==(const JobStatusResponse&) const = default;
};

// Written by `swarm job --results --json`: Input is left out when empty.
struct JobResultItem {
    std::string VMID;
    // An empty input and no input look alike in the output, since the key is left out for both.
    std::string Input;  // the scatter input of this VM
    // Has no Omit rule, so it is written even when 0 and a script can test it without checking
    // first that the key exists.
    int64_t ExitCode = 0;
    std::string Stdout;
    std::string Stderr;
    int64_t DurationMs = 0;

    using Fields =
        FieldTable<Field<&JobResultItem::VMID, "vm_id">,
                   Field<&JobResultItem::Input, "input", Omit::WhenEmpty>,
                   Field<&JobResultItem::ExitCode, "exit_code">,
                   Field<&JobResultItem::Stdout, "stdout">, Field<&JobResultItem::Stderr, "stderr">,
                   Field<&JobResultItem::DurationMs, "duration_ms">>;

    bool operator==(const JobResultItem&) const = default;
};

// The items do not repeat the job ID; once taken out of this record they no longer tell which job
// they belong to.
struct JobResultsResponse {
    std::string JobID;
    List<JobResultItem> Results;

    using Fields = FieldTable<Field<&JobResultsResponse::JobID, "job_id">,
                              Field<&JobResultsResponse::Results, "results">>;

    bool operator==(const JobResultsResponse&) const = default;
};

}  // namespace orvex::client
