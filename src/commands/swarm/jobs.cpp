// Jobs on a swarm's VMs: submitting one command or a scatter of inputs, and reading a
// job's progress or results. The private key passes through in memory only: it goes
// into the one request and nowhere else, not even into an error message.

#include <optional>
#include <ostream>

#include "base/read_file.hpp"
#include "client/client.hpp"
#include "commands/print_json.hpp"
#include "commands/swarm/swarm.hpp"
#include "commands/swarm/wait.hpp"
#include "text/control_escape.hpp"

namespace orvex::commands {

namespace {

// Output without its trailing "\n"s; a "\r" before them stays.
std::string_view withoutTrailingNewlines(std::string_view s) {
    const size_t end = s.find_last_not_of('\n');
    return end == std::string_view::npos ? std::string_view() : s.substr(0, end + 1);
}

void printResult(std::ostream& out, const client::JobResultItem& r) {
    out << "\n--- " << text::oneLine(r.VMID) << " (exit " << r.ExitCode << ", " << r.DurationMs
        << "ms) ---\n";
    if (!r.Stdout.empty()) {
        out << withoutTrailingNewlines(r.Stdout) << "\n";
    }
    if (!r.Stderr.empty()) {
        out << "STDERR: " << withoutTrailingNewlines(r.Stderr) << "\n";
    }
}

Result<> printJobStatus(std::ostream& out, const client::JobStatusResponse& job, bool json) {
    if (json) {
        return printJSON(out, job);
    }
    out << "Job " << text::oneLine(job.ID) << "\n";
    out << "  Swarm:     " << text::oneLine(job.SwarmID) << "\n";
    out << "  Command:   " << text::oneLine(job.Command) << "\n";
    out << "  Status:    " << text::oneLine(job.Status) << "\n";
    out << "  VMs:       " << job.VMCount << "\n";
    out << "  Completed: " << job.Completed << "\n";
    out << "  Failed:    " << job.Failed << "\n";
    return {};
}

// A job after its end as the view asks: the status just seen, which is already from
// after the end, or the results, which need a request; then the job's exit status.
Result<> printEndedJob(const Services& s, const std::string& jobID,
                       const client::JobStatusResponse& job, const SwarmJobView& view) {
    auto printed = view.results ? executeSwarmJobResults(s, jobID, view.json)
                                : printJobStatus(s.out, job, view.json);
    if (!printed) {
        return printed;
    }
    return jobOutcome(job);
}

// After a submission report: the job followed to its end, its view after one empty line.
Result<> followSubmittedJob(const Services& s, const std::string& jobID, WaitLimit limit,
                            bool results) {
    s.out.flush();  // the job's ID is worth having while the wait lasts, piped or not
    auto job = waitForJob(s, jobID, limit);
    if (!job) {
        return fail(job.error());
    }
    s.out << "\n";
    return printEndedJob(s, jobID, *job, SwarmJobView{.results = results});
}

// The one document of --json for a submitted job: with a wait the job's view after its
// end, as `swarm job --wait --json` writes it, and nothing of the submission; else the
// submission's reply.
template <class Submission>
Result<> writeSubmittedJob(const Services& s, const Submission& job,
                           const std::optional<WaitLimit>& wait, bool results) {
    if (wait) {
        return executeSwarmJobWait(s, job.JobID, SwarmJobView{.results = results, .json = true},
                                   *wait);
    }
    return printJSON(s.out, job);
}

}  // namespace

Result<std::string> loadSSHKeyFile(const std::string& path) {
    auto content = readSmallFile(path);
    if (!content) {
        return fail(content.error().wrap("read " + path));
    }
    return content;
}

Result<> executeSwarmRun(const Services& s, const std::string& swarmID,
                         const SwarmRunValues& values) {
    client::Client c = s.client();
    std::ostream& out = s.out;
    auto job = c.RunSwarm(swarmID, client::SwarmRunOptions{
                                       .Command = values.command,
                                       .TimeoutSeconds = values.timeoutSeconds,
                                       .Parallel = values.parallel,
                                       .SSHPrivateKey = values.privateKey,
                                   });
    if (!job) {
        return fail(job.error().wrap("run swarm command"));
    }
    if (values.json) {
        return writeSubmittedJob(s, *job, values.wait, values.results);
    }
    out << "Command submitted:\n";
    out << "  Job ID:   " << text::oneLine(job->JobID) << "\n";
    out << "  Status:   " << text::oneLine(job->Status) << "\n";
    out << "  VM Count: " << job->VMCount << "\n";
    if (values.wait) {
        return followSubmittedJob(s, job->JobID, *values.wait, values.results);
    }
    return {};
}

Result<> executeSwarmScatter(const Services& s, const std::string& swarmID,
                             const SwarmScatterValues& values) {
    client::Client c = s.client();
    std::ostream& out = s.out;
    auto job = c.ScatterSwarm(swarmID, client::ScatterOptions{
                                           .Command = values.command,
                                           .Inputs = values.inputs,
                                           .TimeoutSeconds = values.timeoutSeconds,
                                           .SSHPrivateKey = values.privateKey,
                                       });
    if (!job) {
        return fail(job.error().wrap("scatter swarm"));
    }
    if (values.json) {
        return writeSubmittedJob(s, *job, values.wait, values.results);
    }
    out << "Scatter job created:\n";
    out << "  Job ID:      " << text::oneLine(job->JobID) << "\n";
    out << "  Assignments: " << job->Assignments.size() << "\n";
    if (!job->Assignments.empty()) {
        out << "\nAssignments:\n";
        for (const client::ScatterAssignment& a : job->Assignments) {
            out << "  " << text::oneLine(a.VMID) << " -> " << text::oneLine(a.Input) << "\n";
        }
    }
    if (values.wait) {
        return followSubmittedJob(s, job->JobID, *values.wait, values.results);
    }
    return {};
}

Result<> executeSwarmJobStatus(const Services& s, const std::string& jobID, bool json) {
    client::Client c = s.client();
    std::ostream& out = s.out;
    auto job = c.GetJobStatus(jobID);
    if (!job) {
        return fail(job.error().wrap("get job"));
    }
    return printJobStatus(out, *job, json);
}

Result<> executeSwarmJobWait(const Services& s, const std::string& jobID, const SwarmJobView& view,
                             WaitLimit limit) {
    auto job = waitForJob(s, jobID, limit);
    if (!job) {
        return fail(job.error());
    }
    return printEndedJob(s, jobID, *job, view);
}

Result<> executeSwarmJobResults(const Services& s, const std::string& jobID, bool json) {
    client::Client c = s.client();
    std::ostream& out = s.out;
    auto results = c.GetJobResults(jobID);
    if (!results) {
        return fail(results.error().wrap("get job results"));
    }
    if (json) {
        return printJSON(out, *results);
    }
    out << "Job " << text::oneLine(results->JobID) << " Results (" << results->Results.size()
        << " VMs)\n";
    for (const client::JobResultItem& r : results->Results) {
        printResult(out, r);
    }
    return {};
}

}  // namespace orvex::commands
