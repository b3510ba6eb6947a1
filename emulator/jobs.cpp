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
// text to read: a command that runs gets its input in the environment instead.
std::string preview(std::string command, const std::string& input) {
    const std::string marker = "$INPUT";
    for (std::size_t at = command.find(marker); at != std::string::npos;
         at = command.find(marker, at + input.size())) {
        command.replace(at, marker.size(), input);
    }
    return command;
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
            std::string shown = inputs[i] ? preview(command, *inputs[i]) : command;
            finishTask(jobId, i, {"", "", 0, "[simulated] " + shown + "\n", "", 0, true});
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

// Called with mu_ held; keeps the VM and input already recorded for the task.
void Service::finishTask(const std::string& jobId, std::size_t index, JobResult result) {
    Job* job = findJob(state_, jobId);
    if (job == nullptr || index >= job->results.size()) {
        return;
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
