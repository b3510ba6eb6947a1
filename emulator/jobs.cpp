#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <thread>

#include "run_command.hpp"
#include "service.hpp"
#include "task_time.hpp"

namespace orvex::emulator {

namespace {

Job* findJob(State& state, const std::string& id) {
    for (auto& j : state.jobs) {
        if (j.id == id) {
            return &j;
        }
    }
    return nullptr;
}

// The command as a simulated VM shows it: every $INPUT written out as the input. Only a
// text to read: a command that runs gets its input in the environment instead. It is
// written no further than a task's output is kept: a long template full of markers and a
// long input would otherwise multiply into gigabytes.
std::string preview(const std::string& command, const std::string& input) {
    const std::string marker = "$INPUT";
    std::string shown;
    std::size_t from = 0;
    for (std::size_t at = command.find(marker); shown.size() <= kMaxStreamBytes;
         at = command.find(marker, from)) {
        shown.append(command, from, at == std::string::npos ? std::string::npos : at - from);
        if (at == std::string::npos) {
            break;
        }
        shown.append(input);
        from = at + marker.size();
    }
    return shown;
}

// A simulated task's result: what its VM would have printed, kept as a command's output is.
JobResult simulated(const std::string& command, const std::optional<std::string>& input) {
    JobResult result{
        "", "", 0,    "[simulated] " + (input ? preview(command, *input) : command) + "\n",
        "", 0,  true, 0};
    if (result.out.size() > kMaxStreamBytes) {
        result.out.resize(kMaxStreamBytes);
        result.err = "[output truncated at 1 MiB]\n";
    }
    return result;
}

// Cuts a stream down to what is left of the job's allowance; whether it had to.
bool keepWithin(std::string& stream, std::size_t& room) {
    bool cut = stream.size() > room;
    if (cut) {
        stream.resize(room);
    }
    room -= stream.size();
    return cut;
}

}  // namespace

// Called with mu_ held. Without --exec-jobs each task is simulated: it ends when its time has
// come, with a result that says plainly it was simulated; with it, the commands run on this
// machine in worker threads, once the job's swarm is active.
void Service::startJob(const std::string& jobId, std::int64_t timeoutSeconds, bool parallel) {
    Job* job = findJob(state_, jobId);
    std::string command = job->command;
    std::int64_t startAtMs = job->startAtMs;
    std::vector<std::optional<std::string>> inputs;
    std::vector<std::size_t> pending;
    for (std::size_t i = 0; i < job->results.size(); ++i) {
        inputs.push_back(job->scatter ? std::optional(job->results[i].input) : std::nullopt);
        Vm* vm = ownedVm(job->accountId, job->results[i].vmId);
        if (vm == nullptr || vm->state != "running") {
            finishTask(jobId, i,
                       {"", "", 255, "", vm ? "VM is " + vm->state + "\n" : "VM no longer exists\n",
                        0, true, 0});
        } else {
            pending.push_back(i);
        }
    }
    if (!settings_.execJobs) {
        scheduleSimulated(*job, parallel);
        settleJob(*job);
        return;
    }
    if (pending.empty()) {
        return;
    }
    auto task = [this, jobId, command, inputs, timeoutSeconds, startAtMs](std::size_t i) {
        while (!stopping_ && nowMs() < startAtMs) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        CommandOutcome outcome = runCommand(command, timeoutSeconds, stopping_, inputs[i]);
        std::lock_guard lock(mu_);
        finishTask(
            jobId, i,
            {"", "", outcome.exitCode, outcome.out, outcome.err, outcome.durationMs, true, 0});
        save();
    };
    if (parallel) {
        for (std::size_t i : pending) {
            spawnWorker([task, i] { task(i); });
        }
    } else {
        spawnWorker([task, pending] {
            for (std::size_t i : pending) {
                task(i);
            }
        });
    }
}

// When each simulated task ends: in parallel every task starts with the job; one after the
// other each starts when the one before it ended; a scatter's tasks queue on their VM.
void Service::scheduleSimulated(Job& job, bool parallel) {
    std::int64_t previousEnd = job.startAtMs;
    std::map<std::string, std::int64_t> vmFreeAt;
    for (std::size_t i = 0; i < job.results.size(); ++i) {
        JobResult& r = job.results[i];
        if (r.done) {
            continue;
        }
        std::int64_t begins = job.startAtMs;
        if (job.scatter) {
            begins = vmFreeAt.try_emplace(r.vmId, job.startAtMs).first->second;
        } else if (!parallel) {
            begins = previousEnd;
        }
        r.durationMs = simulatedTaskMs(settings_.taskTimeMs, job.id, r.vmId, i);
        r.dueAtMs = begins + r.durationMs;
        previousEnd = r.dueAtMs;
        vmFreeAt[r.vmId] = r.dueAtMs;
    }
}

bool Service::settleJob(Job& job) {
    std::int64_t t = nowMs();
    bool changed = false;
    if (job.status == "pending" && job.startAtMs <= t) {
        job.status = "running";
        changed = true;
    }
    std::int64_t lastEnd = 0;
    for (std::size_t i = 0; i < job.results.size(); ++i) {
        const JobResult& r = job.results[i];
        if (r.done || r.dueAtMs == 0 || r.dueAtMs > t) {
            continue;
        }
        // A VM frozen or deleted while its task ran fails the task, as its command would.
        JobResult result;
        Vm* vm = ownedVm(job.accountId, r.vmId);
        if (vm == nullptr || vm->state != "running") {
            result = {"", "",   255, "", vm ? "VM is " + vm->state + "\n" : "VM no longer exists\n",
                      0,  true, 0};
        } else {
            result = simulated(job.command, job.scatter ? std::optional(r.input) : std::nullopt);
        }
        result.durationMs = r.durationMs;
        result.dueAtMs = r.dueAtMs;
        lastEnd = std::max(lastEnd, r.dueAtMs);
        finishTask(job.id, i, std::move(result));
        changed = true;
    }
    // The job ended when its last task did, not when someone asked.
    if (lastEnd > 0 && job.status != "pending" && job.status != "running") {
        job.completedAt = lastEnd / 1000;
    }
    return changed;
}

void Service::settleSwarm(Swarm& swarm) {
    if (swarm.status == "pending" && swarm.activeAtMs <= nowMs()) {
        swarm.status = "active";
    }
}

void Service::spawnWorker(std::function<void()> work) {
    std::lock_guard lock(workersMu_);
    std::erase_if(workers_, [](Worker& w) {
        if (!w.done->load()) {
            return false;
        }
        w.thread.join();
        return true;
    });
    auto done = std::make_shared<std::atomic<bool>>(false);
    workers_.push_back({std::thread([work = std::move(work), done] {
                            work();
                            done->store(true);
                        }),
                        done});
}

// Called with mu_ held; keeps the VM and input already recorded for the task. A job keeps
// at most settings_.jobOutputBytes of output over all its tasks (up to a thousand, each
// with two streams of up to 1 MiB); the standard error is kept first, as it says what
// went wrong.
void Service::finishTask(const std::string& jobId, std::size_t index, JobResult result) {
    Job* job = findJob(state_, jobId);
    if (job == nullptr || index >= job->results.size()) {
        return;
    }
    std::size_t kept = 0;
    for (const auto& r : job->results) {
        kept += r.out.size() + r.err.size();
    }
    std::size_t room = settings_.jobOutputBytes > kept ? settings_.jobOutputBytes - kept : 0;
    bool cut = keepWithin(result.err, room);
    cut = keepWithin(result.out, room) || cut;
    if (cut) {
        result.err += "[output truncated: the job keeps " +
                      std::to_string(settings_.jobOutputBytes >> 20) + " MiB of output]\n";
    }
    JobResult& slot = job->results[index];
    result.vmId = slot.vmId;
    result.input = slot.input;
    slot = std::move(result);
    bool allDone = true;
    bool anyFailed = false;
    for (const auto& r : job->results) {
        allDone = allDone && r.done;
        anyFailed = anyFailed || (r.done && r.exitCode != 0);
    }
    if (allDone) {
        job->status = anyFailed ? "failed" : "completed";
        job->completedAt = now();
    }
}

void Service::shutdown() {
    stopping_ = true;
    std::vector<Worker> workers;
    {
        std::lock_guard lock(workersMu_);
        workers.swap(workers_);
    }
    for (auto& w : workers) {
        if (w.thread.joinable()) {
            w.thread.join();
        }
    }
}

}  // namespace orvex::emulator
