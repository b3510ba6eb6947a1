#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "client/records/list.hpp"

// Records of the swarm and job endpoints, members in the service's order.
namespace orvex::client {

// Request records: sent with their members in this order, empty ones left out where noted.

struct SpawnBatchOptions {
    int64_t Count = 0;        // number of VMs to create; sent even when 0
    std::string BlueprintID;  // left out when empty
    std::string FlavorID;     // the sizing flavour
    std::string SwarmName;

    bool operator==(const SpawnBatchOptions&) const = default;
};

struct SwarmRunOptions {
    std::string Command;
    int64_t TimeoutSeconds = 0;  // left out when 0
    bool Parallel = false;       // left out when false
    std::string SSHPrivateKey;   // the key file's content; sent even when empty

    bool operator==(const SwarmRunOptions&) const = default;
};

struct ScatterOptions {
    std::string Command;         // template; the service replaces $INPUT
    List<std::string> Inputs;    // null when absent
    int64_t TimeoutSeconds = 0;  // per VM; left out when 0
    std::string SSHPrivateKey;

    bool operator==(const ScatterOptions&) const = default;
};

// Response records.

struct SpawnBatchResponse {
    std::string SwarmID;
    std::string SwarmName;
    List<std::string> VMIDs;
    int64_t Count = 0;
    std::string Status;

    bool operator==(const SpawnBatchResponse&) const = default;
};

struct SwarmRunResponse {
    std::string JobID;
    std::string Status;
    int64_t VMCount = 0;

    bool operator==(const SwarmRunResponse&) const = default;
};

struct ScatterAssignment {
    std::string VMID;
    std::string Input;

    bool operator==(const ScatterAssignment&) const = default;
};

struct ScatterResponse {
    std::string JobID;
    List<ScatterAssignment> Assignments;

    bool operator==(const ScatterResponse&) const = default;
};

struct SwarmDeleteResponse {
    bool Deleted = false;
    int64_t VMsDestroyed = 0;

    bool operator==(const SwarmDeleteResponse&) const = default;
};

// Written by `swarm list/show --json`, every member always.
struct SwarmResponse {
    std::string ID;
    std::string Name;
    int64_t VMCount = 0;
    std::string Status;  // pending, active, draining or terminated
    std::string CreatedAt;

    bool operator==(const SwarmResponse&) const = default;
};

struct ListSwarmsResponse {
    List<SwarmResponse> Swarms;
    int64_t Count = 0;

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
    std::optional<std::string> CompletedAt;

    bool operator==(const JobStatusResponse&) const = default;
};

// Written by `swarm job --results --json`: Input is left out when empty.
struct JobResultItem {
    std::string VMID;
    std::string Input;  // the scatter input of this VM
    int64_t ExitCode = 0;
    std::string Stdout;
    std::string Stderr;
    int64_t DurationMs = 0;

    bool operator==(const JobResultItem&) const = default;
};

struct JobResultsResponse {
    std::string JobID;
    List<JobResultItem> Results;

    bool operator==(const JobResultsResponse&) const = default;
};

}  // namespace orvex::client
