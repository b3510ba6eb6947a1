#pragma once

#include <httplib.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "model.hpp"
#include "reply.hpp"

namespace orvex::emulator {

// The kinds of code the service sends (verification, password reset), in routes_account.cpp.
struct CodeKind;

struct ServiceSettings {
    std::string statePath;  // empty: state lives in memory only
    bool execJobs = false;
    // What a job keeps of its tasks' output, all tasks together.
    std::size_t jobOutputBytes = std::size_t{16} << 20;
    // Wrong passwords in a row after which logins to an account are refused for a while.
    std::int64_t loginFailures = 5;
    // Long work takes time, as on the real service: a new swarm is pending this long, and a
    // simulated task takes about this long (see simulatedTaskMs). 0: at once.
    std::int64_t swarmPendingMs = 0;
    std::int64_t taskTimeMs = 0;
    // Unix seconds; empty: the wall clock. Tests set it to make usage and charges exact.
    std::function<std::int64_t()> clock;
    // Unix milliseconds, for the timings above; empty: `clock` when set, else the wall clock.
    std::function<std::int64_t()> clockMs;
    // Where the lines that stand in for e-mail (verification and reset codes) go; empty: stderr.
    std::function<void(const std::string&)> notify;
};

// One request as a handler sees it: the path captures and, for authenticated routes, the caller.
struct Call {
    const httplib::Request& req;
    std::string accountId;
    std::string param(std::size_t i) const { return req.matches[i].str(); }
};

// The emulated service: all state behind one mutex, every route answered from it.
class Service {
public:
    explicit Service(ServiceSettings settings);
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // Reads the state file when one is set and exists; the text of the failure otherwise.
    std::string load();
    void install(httplib::Server& server);
    // Waits for running jobs, after killing their processes.
    void shutdown();

private:
    using Handler = Reply (Service::*)(Call&);
    void route(httplib::Server& server, const char* method, const char* pattern, bool auth,
               Handler handler);
    Reply dispatch(const httplib::Request& req, bool auth, Handler handler);
    std::string authenticate(const httplib::Request& req);
    void save();
    std::int64_t now() const;
    std::int64_t nowMs() const;
    void notify(const std::string& line) const;

    // accounts and keys
    Reply signup(Call& call);
    Reply verify(Call& call);
    Reply login(Call& call);
    Reply passwordReset(Call& call);
    Reply passwordResetConfirm(Call& call);
    Reply me(Call& call);
    Reply listKeys(Call& call);
    Reply createKey(Call& call);
    Reply revokeKey(Call& call);
    std::pair<std::string, std::string> issueKey(const std::string& accountId,
                                                 const std::string& name);
    Account* accountByEmail(const std::string& email);
    // Sends a fresh code of a kind to the account, in place of any outstanding one; false,
    // sending nothing, when the account has had its codes of that kind for this hour.
    bool sendCode(Account& account, const CodeKind& kind);
    // The account whose outstanding code of a kind this is; otherwise the reply for a wrong
    // or dead code. A wrong code counts against the outstanding one.
    Checked<Account*> takeCode(const std::string& email, const std::string& code,
                               const CodeKind& kind);
    void openAccount(Account& account);
    // Whether logins to the account are refused after its wrong passwords in a row.
    bool loginLocked(const Account& account) const;

    // projects and VMs
    Reply listProjects(Call& call);
    Reply createProject(Call& call);
    Reply deleteProject(Call& call);
    Reply listVMs(Call& call);
    Reply getVM(Call& call);
    Reply spawnVM(Call& call);
    Reply freezeVM(Call& call);
    Reply thawVM(Call& call);
    Reply deleteVM(Call& call);
    // The caller's project with this ID or, failing that, this name.
    Project* ownedProject(const std::string& accountId, const std::string& idOrName);
    Vm* ownedVm(const std::string& accountId, const std::string& id);
    Project& createProjectRecord(const std::string& accountId, const std::string& name,
                                 std::int64_t quota);
    Checked<Vm> newVm(const Project& project, const std::string& blueprintId,
                      const std::string& tierId);
    Checked<bool> checkCapacity(const Project& project, std::int64_t extra);
    // INSUFFICIENT_BALANCE once the account's balance is used up.
    Checked<bool> checkBalance(const std::string& accountId);
    Checked<Vm*> vmInState(Call& call, const std::string& state);
    void removeVm(const std::string& vmId);

    // SSH keys
    Reply listSSHKeys(Call& call);
    Reply registerSSHKey(Call& call);
    Reply revokeSSHKey(Call& call);

    // swarms and jobs
    Reply spawnBatch(Call& call);
    Reply listSwarms(Call& call);
    Reply getSwarm(Call& call);
    Reply destroySwarm(Call& call);
    Reply runSwarm(Call& call);
    Reply scatterSwarm(Call& call);
    Reply jobStatus(Call& call);
    Reply jobResults(Call& call);
    Swarm* ownedSwarm(const std::string& accountId, const std::string& id);
    Job* ownedJob(const std::string& accountId, const std::string& id);
    // The job's tasks: commands run in worker threads with --exec-jobs, otherwise simulated
    // tasks that end when their time has come (see settleJob).
    // A job on the swarm, pending until the swarm is active.
    Job newJob(const std::string& accountId, Swarm& swarm, const std::string& command);
    void startJob(const std::string& jobId, std::int64_t timeoutSeconds, bool parallel);
    void scheduleSimulated(Job& job, bool parallel);
    void finishTask(const std::string& jobId, std::size_t index, JobResult result);
    // Brings a swarm or a job up to the present: a pending swarm whose time has come is
    // active, simulated tasks whose time has come have ended. Whether the job changed.
    void settleSwarm(Swarm& swarm);
    bool settleJob(Job& job);

    // catalogue, balance and usage
    Reply listBlueprints(Call& call);
    Reply getBlueprint(Call& call);
    Reply listTiers(Call& call);
    Reply getTier(Call& call);
    Reply balance(Call& call);
    Reply transactions(Call& call);
    Reply listUsage(Call& call);
    void startUsage(const Vm& vm);
    void endUsage(const Vm& vm);
    double balanceOf(const std::string& accountId);

    ServiceSettings settings_;
    std::mutex mu_;
    State state_;
    // A worker thread and whether it has finished, so finished ones can be joined early.
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    void spawnWorker(std::function<void()> work);
    std::mutex workersMu_;
    std::vector<Worker> workers_;
    std::atomic<bool> stopping_{false};
};

}  // namespace orvex::emulator
