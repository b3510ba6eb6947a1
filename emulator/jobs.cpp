#include <optional>

#include "run_command.hpp"
#include "service.hpp"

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
        "", "", 0,   "[simulated] " + (input ? preview(command, *input) : command) + "\n",
        "", 0,  true};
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

// Called with mu_ held. Without --exec-jobs every VM answers at once with a result that says
// plainly it was simulated; with it, the commands run on this machine in worker threads.
void Service::startJob(const std::string& jobId, bool scatter, std::int64_t timeoutSeconds,
                       bool parallel) {
    Job* job = findJob(state_, jobId);
    std::string command = job->command;
    std::vector<std::optional<std::string>> inputs;
    std::vector<std::size_t> pending;
    for (std::size_t i = 0; i < job->results.size(); ++i) {
        inputs.push_back(scatter ? std::optional(job->results[i].input) : std::nullopt);
        Vm* vm = ownedVm(job->accountId, job->results[i].vmId);
        if (vm == nullptr || vm->state != "running") {
            finishTask(jobId, i,
                       {"", "", 255, "", vm ? "VM is " + vm->state + "\n" : "VM no longer exists\n",
                        0, true});
        } else if (!settings_.execJobs) {
            finishTask(jobId, i, simulated(command, inputs[i]));
        } else {
            pending.push_back(i);
        }
    }
    if (pending.empty()) {
        return;
    }
    auto task = [this, jobId, command, inputs, timeoutSeconds](std::size_t i) {
        CommandOutcome outcome = runCommand(command, timeoutSeconds, stopping_, inputs[i]);
        std::lock_guard lock(mu_);
        finishTask(jobId, i,
                   {"", "", outcome.exitCode, outcome.out, outcome.err, outcome.durationMs, true});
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
