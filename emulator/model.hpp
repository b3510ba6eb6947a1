#pragma once

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "crypto.hpp"

namespace orvex::emulator {

// Everything the emulator knows. Times are Unix seconds; 0 means "not set".
// Absent optional texts are empty strings.

// A six-digit code sent to an account (verification or password reset). A code of six
// digits is guessed in a million tries at most, so it works only for a short time and for a
// few wrong tries, and only a few fresh ones are sent in an hour.
struct PendingCode {
    std::string hash;  // SHA-256 of the code; empty when no code is outstanding
    std::int64_t expiresAt = 0;
    std::int64_t wrongTries = 0;
    std::int64_t hourStart = 0;  // codes of this kind sent to the account since then
    std::int64_t sentThisHour = 0;
};

struct Account {
    std::string id;
    std::string email;
    PasswordHash password;
    bool verified = false;
    PendingCode verifyCode;
    PendingCode resetCode;
    std::int64_t createdAt = 0;
    // Wrong passwords since the last login that succeeded, and the time of the last one: a
    // password is guessed too, only more slowly than a code.
    std::int64_t failedLogins = 0;
    std::int64_t lastFailedLogin = 0;
};

struct ApiKey {
    std::string id;
    std::string accountId;
    std::string name;
    std::string prefix;
    std::string
        hash;  // SHA-256 of the whole key: keys are long random strings, so no salt is needed
    std::int64_t createdAt = 0;
};

struct Project {
    std::string id;
    std::string accountId;
    std::string name;
    std::string ipv6Prefix;  // four hextets, e.g. fd12:3456:789a:1
    std::int64_t quotaMaxVMs = 0;
    std::int64_t createdAt = 0;
    std::int64_t updatedAt = 0;
};

struct Vm {
    std::string id;
    std::string accountId;
    std::string projectId;
    std::string swarmId;
    std::string blueprint;
    std::string tier;
    std::string ipv6;
    std::string state;  // running or frozen
    std::int64_t memoryMB = 0;
    std::int64_t vcpu = 0;
    std::int64_t createdAt = 0;
};

struct SshKey {
    std::string id;
    std::string projectId;
    std::string name;
    std::string publicKey;
    std::string fingerprint;
    std::int64_t createdAt = 0;
    std::int64_t revokedAt = 0;
};

struct Swarm {
    std::string id;
    std::string accountId;
    std::string projectId;
    std::string name;
    std::string status;  // pending until activeAtMs, then active
    std::vector<std::string> vmIds;
    std::int64_t createdAt = 0;
    std::int64_t activeAtMs = 0;  // Unix milliseconds
};

struct JobResult {
    std::string vmId;
    std::string input;
    std::int64_t exitCode = 0;
    std::string out;
    std::string err;
    std::int64_t durationMs = 0;
    bool done = false;
    // A simulated task ends at this time (Unix milliseconds); 0: one that runs a command.
    std::int64_t dueAtMs = 0;
};

struct Job {
    std::string id;
    std::string accountId;
    std::string swarmId;
    std::string command;
    std::string status;  // pending (until its swarm is active), running, completed, failed
    std::int64_t createdAt = 0;
    std::int64_t completedAt = 0;
    std::int64_t startAtMs = 0;  // Unix milliseconds
    bool scatter = false;        // each task has an input
    std::vector<JobResult> results;
};

// One uninterrupted stretch of a VM running on a tier; it ends when the VM is frozen or deleted.
struct UsageRecord {
    std::string id;
    std::string accountId;
    std::string projectId;
    std::string vmId;
    std::string tierId;
    double pricePerMin = 0;
    std::int64_t startTime = 0;
    std::int64_t endTime = 0;
};

struct Transaction {
    std::string id;
    std::string accountId;
    std::string projectId;
    std::string type;  // credit or debit
    double amount = 0;
    std::string description;
    std::int64_t createdAt = 0;
};

struct State {
    std::vector<Account> accounts;
    std::vector<ApiKey> apiKeys;
    std::vector<Project> projects;
    std::vector<Vm> vms;
    std::vector<SshKey> sshKeys;
    std::vector<Swarm> swarms;
    std::vector<Job> jobs;
    std::vector<UsageRecord> usage;
    std::vector<Transaction> transactions;
};

// The record with this ID that belongs to the account, or null: to an account, the records
// of another are as good as absent.
template <typename T>
T* findOwned(std::vector<T>& records, const std::string& accountId, const std::string& id) {
    auto it = std::find_if(records.begin(), records.end(),
                           [&](const T& r) { return r.id == id && r.accountId == accountId; });
    return it == records.end() ? nullptr : &*it;
}

NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(PasswordHash, saltHex, hashHex, iterations)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(PendingCode, hash, expiresAt, wrongTries, hourStart,
                                                sentThisHour)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Account, id, email, password, verified, verifyCode,
                                                resetCode, createdAt, failedLogins, lastFailedLogin)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(ApiKey, id, accountId, name, prefix, hash,
                                                createdAt)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Project, id, accountId, name, ipv6Prefix,
                                                quotaMaxVMs, createdAt, updatedAt)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Vm, id, accountId, projectId, swarmId, blueprint,
                                                tier, ipv6, state, memoryMB, vcpu, createdAt)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(SshKey, id, projectId, name, publicKey, fingerprint,
                                                createdAt, revokedAt)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Swarm, id, accountId, projectId, name, status,
                                                vmIds, createdAt, activeAtMs)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(JobResult, vmId, input, exitCode, out, err,
                                                durationMs, done, dueAtMs)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Job, id, accountId, swarmId, command, status,
                                                createdAt, completedAt, results, startAtMs, scatter)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(UsageRecord, id, accountId, projectId, vmId, tierId,
                                                pricePerMin, startTime, endTime)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Transaction, id, accountId, projectId, type, amount,
                                                description, createdAt)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(State, accounts, apiKeys, projects, vms, sshKeys,
                                                swarms, jobs, usage, transactions)

}  // namespace orvex::emulator
