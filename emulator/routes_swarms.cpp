/*
 * Groups VMs into swarms and runs commands on them as jobs. spawnBatch creates the VMs and their
 * swarm together; runSwarm gives each VM one task, while scatterSwarm makes one task for each
 * input. Both get their job from newJob, store it in state_.jobs and only then call startJob with
 * its ID. Statuses are brought up to date on demand: the handlers that list or read swarms and
 * jobs call settleSwarm or settleJob before they look at the record.
 */
#include <algorithm>

#include "catalogue.hpp"
#include "clock.hpp"
#include "request_body.hpp"
#include "service.hpp"

namespace orvex::emulator {

using nlohmann::json;

namespace {

constexpr std::int64_t kMaxBatch = 50;
constexpr std::int64_t kDefaultTimeout = 300;
constexpr std::int64_t kMaxTimeout = 3600;
constexpr std::size_t kMaxInputs = 1000;

json swarmJson(const Swarm& s) {
    return {{"id", s.id},
            {"name", s.name},
            {"vm_count", s.vmIds.size()},
            {"status", s.status},
            {"created_at", rfc3339(s.createdAt)},
            {"project_id", s.projectId}};
}

// The fault check also covers members the caller read from the same body earlier: runSwarm reads
// command and parallel first and leaves their faults to be returned here. A missing
// timeout_seconds becomes 300; 1 and 3600 pass, 0 and 3601 are refused.
Checked<std::int64_t> timeoutOf(RequestBody& body) {
    std::int64_t t = body.optionalInteger("timeout_seconds").value_or(kDefaultTimeout);
    if (body.fault()) {
        return std::unexpected(*body.fault());
    }
    if (t < 1 || t > kMaxTimeout) {
        return std::unexpected(
            invalid("timeout_seconds must be from 1 to " + std::to_string(kMaxTimeout)));
    }
    return t;
}

// The key only proves the caller could reach the VMs; it is checked for presence and then dropped.
Checked<bool> checkPrivateKey(RequestBody& body) {
    std::string key = body.text("ssh_private_key");
    if (body.fault()) {
        return std::unexpected(*body.fault());
    }
    // A key of nothing but blanks and line breaks counts as missing, like an empty string.
    if (key.find_first_not_of(" \t\r\n") == std::string::npos) {
        return std::unexpected(invalid("ssh_private_key is required to reach the VMs"));
    }
    return true;
}

// What run and scatter both need once their own members are read: the key, a command, VMs.
Checked<bool> checkJobStart(RequestBody& body, const std::string& command, const Swarm& swarm) {
    if (auto key = checkPrivateKey(body); !key) {
        return key;
    }
    if (command.empty()) {
        return std::unexpected(invalid("command must not be empty"));
    }
    // Passing this check is also what lets scatterSwarm divide by the number of VMs.
    if (swarm.vmIds.empty()) {
        return std::unexpected(failure(409, "INVALID_STATE", "swarm " + swarm.id + " has no VMs"));
    }
    return true;
}

}  // namespace

Swarm* Service::ownedSwarm(const std::string& accountId, const std::string& id) {
    return findOwned(state_.swarms, accountId, id);
}

Job* Service::ownedJob(const std::string& accountId, const std::string& id) {
    return findOwned(state_.jobs, accountId, id);
}

Reply Service::spawnBatch(Call& call) {
    Project* project = ownedProject(call.accountId, call.param(1));
    if (project == nullptr) {
        return notFound("project " + call.param(1));
    }
    RequestBody body(call.req.body);
    std::int64_t n = body.optionalInteger("count").value_or(1);
    std::string blueprint = body.optionalText("blueprint_id").value_or("");
    std::string tier = body.optionalText("flavor_id").value_or("standard");
    std::string name = body.text("swarm_name");
    if (body.fault()) {
        return *body.fault();
    }
    if (n < 1 || n > kMaxBatch) {
        return invalid("count must be from 1 to " + std::to_string(kMaxBatch));
    }
    if (name.empty() || name.size() > 64) {
        return invalid("swarm_name must be 1 to 64 characters");
    }
    // "standard" sizes each VM for its blueprint; a tier ID picks that tier.
    if (tier == "standard") {
        tier.clear();
    }
    // The whole batch is built in a local list first, so a bad blueprint, a full quota or a
    // used-up balance returns before state_ is touched and leaves no partial swarm behind.
    std::vector<Vm> fresh;
    for (std::int64_t i = 0; i < n; ++i) {
        auto vm = newVm(*project, blueprint, tier);
        if (!vm) {
            return vm.error();
        }
        fresh.push_back(*vm);
    }
    if (auto room = checkCapacity(*project, n); !room) {
        return room.error();
    }
    // Like the real service, a swarm takes a moment to come up.
    Swarm swarm{newUUID(),
                call.accountId,
                project->id,
                name,
                settings_.swarmPendingMs > 0 ? "pending" : "active",
                {},
                now(),
                nowMs() + settings_.swarmPendingMs};
    // Links VM and swarm both ways. The VM gets its swarmId before it is copied into state_.vms,
    // and the swarm collects the IDs before it is stored; set after the push_back, either would
    // change only the local object.
    for (auto& vm : fresh) {
        vm.swarmId = swarm.id;
        swarm.vmIds.push_back(vm.id);
        state_.vms.push_back(vm);
        startUsage(vm);
    }
    state_.swarms.push_back(swarm);
    return ok({{"swarm_id", swarm.id},
               {"swarm_name", swarm.name},
               {"vm_ids", swarm.vmIds},
               {"count", swarm.vmIds.size()},
               {"status", swarm.status}},
              201);
}

Reply Service::listSwarms(Call& call) {
    std::string status = call.req.has_param("status") ? call.req.get_param_value("status") : "";
    json list = json::array();
    for (auto& s : state_.swarms) {
        // Settled before the filter, so that the status asked for is compared with the current one
        // and not with a stale one.
        if (s.accountId == call.accountId) {
            settleSwarm(s);
        }
        if (s.accountId == call.accountId && (status.empty() || s.status == status)) {
            list.push_back(swarmJson(s));
        }
    }
    return ok({{"swarms", list}, {"count", list.size()}});
}

Reply Service::getSwarm(Call& call) {
    Swarm* swarm = ownedSwarm(call.accountId, call.param(1));
    if (swarm == nullptr) {
        return notFound("swarm " + call.param(1));
    }
    settleSwarm(*swarm);
    return ok(swarmJson(*swarm));
}

Reply Service::destroySwarm(Call& call) {
    Swarm* swarm = ownedSwarm(call.accountId, call.param(1));
    if (swarm == nullptr) {
        return notFound("swarm " + call.param(1));
    }
    std::string flag =
        call.req.has_param("destroy_vms") ? call.req.get_param_value("destroy_vms") : "false";
    if (flag != "true" && flag != "false") {
        return invalid("destroy_vms must be true or false");
    }
    // Both are copies for a reason: removeVm erases the ID from the swarms' vmIds, which would
    // change the list under the loop, and erase_if moves records about while its predicate still
    // needs the ID.
    std::string id = swarm->id;
    std::vector<std::string> vmIds = swarm->vmIds;
    std::int64_t destroyed = 0;
    for (const auto& vmId : vmIds) {
        if (flag == "true") {
            removeVm(vmId);
            ++destroyed;
        } else if (Vm* vm = ownedVm(call.accountId, vmId)) {
            // The VM outlives its swarm here, so it must not keep the ID of a deleted one.
            vm->swarmId.clear();
        }
    }
    std::erase_if(state_.swarms, [&](const Swarm& s) { return s.id == id; });
    return ok({{"deleted", true}, {"vms_destroyed", destroyed}});
}

Reply Service::runSwarm(Call& call) {
    Swarm* swarm = ownedSwarm(call.accountId, call.param(1));
    if (swarm == nullptr) {
        return notFound("swarm " + call.param(1));
    }
    RequestBody body(call.req.body);
    std::string command = body.text("command");
    bool parallel = body.optionalBool("parallel").value_or(false);
    auto timeout = timeoutOf(body);
    if (!timeout) {
        return timeout.error();
    }
    if (auto good = checkJobStart(body, command, *swarm); !good) {
        return good.error();
    }
    Job job = newJob(call.accountId, *swarm, command);
    // One unfinished entry for each VM; its empty input makes jobResults leave the input member
    // out.
    for (const auto& vmId : swarm->vmIds) {
        job.results.push_back({vmId, "", 0, "", "", 0, false, 0});
    }
    state_.jobs.push_back(job);
    std::size_t vmCount = job.results.size();
    // The job must be stored by now, as startJob is given only its ID. The local job is a copy, so
    // the reply reads the status from state_ again, where a change made by startJob would show.
    startJob(job.id, *timeout, parallel);
    return ok({{"job_id", job.id},
               {"status", ownedJob(call.accountId, job.id)->status},
               {"vm_count", vmCount}},
              202);
}

Reply Service::scatterSwarm(Call& call) {
    Swarm* swarm = ownedSwarm(call.accountId, call.param(1));
    if (swarm == nullptr) {
        return notFound("swarm " + call.param(1));
    }
    RequestBody body(call.req.body);
    std::string command = body.text("command");
    auto timeout = timeoutOf(body);
    if (!timeout) {
        return timeout.error();
    }
    auto inputs = body.members().find("inputs");
    if (inputs == body.members().end() || !inputs->is_array() || inputs->empty()) {
        return invalid("inputs must be a non-empty list of strings");
    }
    // The size is tested first, which spares a walk over an oversized list. The string test must
    // come before the NUL search below, because get_ref throws on a value of another type.
    if (inputs->size() > kMaxInputs ||
        !std::all_of(inputs->begin(), inputs->end(), [](const json& v) { return v.is_string(); })) {
        return invalid("inputs must be a list of at most " + std::to_string(kMaxInputs) +
                       " strings");
    }
    // An input reaches its command in the environment, where a NUL would end it unseen.
    if (std::any_of(inputs->begin(), inputs->end(), [](const json& v) {
            return v.get_ref<const std::string&>().find('\0') != std::string::npos;
        })) {
        return invalid("inputs must not contain NUL characters");
    }
    if (auto good = checkJobStart(body, command, *swarm); !good) {
        return good.error();
    }
    // Inputs go round the VMs in order, so more inputs than VMs queue up on the same VMs.
    Job job = newJob(call.accountId, *swarm, command);
    job.scatter = true;
    json assignments = json::array();
    for (std::size_t i = 0; i < inputs->size(); ++i) {
        std::string input = (*inputs)[i].get<std::string>();
        // Five inputs on two VMs go to VMs 0, 1, 0, 1, 0. checkJobStart has refused a swarm
        // without VMs, so the divisor is not zero.
        const std::string& vmId = swarm->vmIds[i % swarm->vmIds.size()];
        job.results.push_back({vmId, input, 0, "", "", 0, false, 0});
        assignments.push_back({{"vm_id", vmId}, {"input", input}});
    }
    state_.jobs.push_back(job);
    startJob(job.id, *timeout, true);
    return ok({{"job_id", job.id}, {"assignments", assignments}}, 202);
}

// Returns a job that is not stored yet; the caller adds the results and pushes it. The job starts
// now, or, while the swarm is pending, at the moment the swarm becomes active: with 3000 ms left,
// the start lies 3000 ms ahead and the job is "pending" instead of "running".
Job Service::newJob(const std::string& accountId, Swarm& swarm, const std::string& command) {
    settleSwarm(swarm);
    std::int64_t start = std::max(nowMs(), swarm.status == "pending" ? swarm.activeAtMs : 0);
    Job job{newUUID(), accountId, swarm.id, command, "running", now(), 0, start, false, {}};
    if (start > nowMs()) {
        job.status = "pending";
    }
    return job;
}

Reply Service::jobStatus(Call& call) {
    Job* job = ownedJob(call.accountId, call.param(1));
    if (job == nullptr) {
        return notFound("job " + call.param(1));
    }
    // Even a read can change the stored job; it is saved only when settleJob returns true.
    if (settleJob(*job)) {
        save();
    }
    std::int64_t completed = 0;
    std::int64_t failed = 0;
    // Unfinished entries count in neither sum. Of four entries, two done with exit code 0, one
    // done with 124 and one still open give completed 2 and failed 1.
    for (const auto& r : job->results) {
        completed += r.done && r.exitCode == 0;
        failed += r.done && r.exitCode != 0;
    }
    return ok(
        {{"id", job->id},
         {"swarm_id", job->swarmId},
         {"command", job->command},
         {"status", job->status},
         {"vm_count", job->results.size()},
         {"completed", completed},
         {"failed", failed},
         {"created_at", rfc3339(job->createdAt)},
         {"completed_at", job->completedAt > 0 ? json(rfc3339(job->completedAt)) : json(nullptr)}});
}

Reply Service::jobResults(Call& call) {
    Job* job = ownedJob(call.accountId, call.param(1));
    if (job == nullptr) {
        return notFound("job " + call.param(1));
    }
    if (settleJob(*job)) {
        save();
    }
    json list = json::array();
    for (const auto& r : job->results) {
        // Results can be fetched while the job is going on, so the list may be shorter than the
        // job's vm_count.
        if (!r.done) {
            continue;
        }
        json item = {{"vm_id", r.vmId},
                     {"exit_code", r.exitCode},
                     {"stdout", r.out},
                     {"stderr", r.err},
                     {"duration_ms", r.durationMs}};
        if (!r.input.empty()) {
            item["input"] = r.input;
        }
        list.push_back(item);
    }
    return ok({{"job_id", job->id}, {"results", list}});
}

}  // namespace orvex::emulator
