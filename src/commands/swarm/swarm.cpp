/*
 * Defines the `swarm` command tree and the step from command line to request. Each option is a
 * constant used twice: a command lists it among its flags, and a handler reads its value through
 * ctx.flags. The handlers check combinations of flags, gather the values into a struct and pass it
 * with services(ctx) to an execute function, which does the request and the output. Wait and key
 * checks come before that call, so a refused line submits nothing. swarmCommand() collects the
 * seven subcommands under one parent.
 */
#include "commands/swarm/swarm.hpp"
#include "commands/completers.hpp"
#include "commands/json_flag.hpp"
#include "commands/project_resolution.hpp"
#include "commands/session.hpp"
#include "text/duration.hpp"
#include "text/quote.hpp"

namespace orvex::commands {

namespace {

const char* const kSwarmLong =
    "Create and manage swarms of VMs for parallel workloads.\n"
    "\n"
    "Examples:\n"
    "  orvex swarm spawn --project prod --count 5 --name test-swarm\n"
    "  orvex swarm run <swarm-id> --command \"npm test\"\n"
    "  orvex swarm scatter <swarm-id> --command \"process.py $INPUT\" --input file1.json --input file2.json\n"
    "  orvex swarm destroy <swarm-id> --destroy-vms\n"
    "  orvex swarm list --status active\n"
    "  orvex swarm show <swarm-id>";

// The exit codes promised here and in the run, scatter and job texts are not set in these
// handlers, which only return what the execute functions give them; a change of codes there has to
// be repeated in all four texts.
const char* const kSpawnLong =
    "Create a swarm of VMs in a project.\n"
    "\n"
    "Examples:\n"
    "  orvex swarm spawn --project prod --count 5 --name test-swarm\n"
    "  orvex swarm spawn --count 10 --blueprint ubuntu-dev --name my-swarm\n"
    "  orvex swarm spawn --count 3 --name ci --wait\n"
    "  orvex swarm spawn --count 3 --name ci --json\n"
    "\n"
    "With --wait it exits 0 once the swarm is active, 124 when --wait-timeout ran out\n"
    "and 130 on Ctrl-C (the swarm keeps starting on the service in these two), 1 on any\n"
    "other error, a status other than active included. With --json it then writes only\n"
    "the swarm as seen once active, as swarm show does.";

const char* const kRunLong =
    "Execute the same command on all VMs in a swarm simultaneously.\n"
    "\n"
    "Examples:\n"
    "  orvex swarm run swarm-123 --command \"npm test\"\n"
    "  orvex swarm run swarm-123 --command \"go build ./...\" --timeout 600\n"
    "  orvex swarm run swarm-123 --command \"make check\" --wait --wait-timeout 30m\n"
    "  orvex swarm run swarm-123 --command \"npm test\" --json\n"
    "\n"
    "With --wait it exits 0 when the job ended with no failed VM, 2 when VMs failed,\n"
    "124 when --wait-timeout ran out and 130 on Ctrl-C (the job keeps running on the\n"
    "service in these two), 1 on any other error. With --json it then writes only the\n"
    "job after its end: its status, or its results with --results.";

const char* const kScatterLong =
    "Distribute different inputs to each VM in a swarm (map operation).\n"
    "\n"
    "The command template can use $INPUT as a placeholder for the input value.\n"
    "\n"
    "Examples:\n"
    "  orvex swarm scatter swarm-123 --command \"process.py $INPUT\" --input file1.json --input file2.json\n"
    "  orvex swarm scatter swarm-123 --command \"analyze.sh $INPUT\" --input data1 --input data2 --input data3\n"
    "  orvex swarm scatter swarm-123 --command \"analyze.sh $INPUT\" --input data1 --input data2 --wait\n"
    "  orvex swarm scatter swarm-123 --command \"analyze.sh $INPUT\" --input data1 --input data2 --json\n"
    "\n"
    "With --wait it exits 0 when the job ended with no failed VM, 2 when VMs failed,\n"
    "124 when --wait-timeout ran out and 130 on Ctrl-C (the job keeps running on the\n"
    "service in these two), 1 on any other error. With --json it then writes only the\n"
    "job after its end: its status, or its results with --results.";

const char* const kDestroyLong =
    "Delete a swarm and optionally destroy all its VMs.\n"
    "\n"
    "Examples:\n"
    "  orvex swarm destroy swarm-123                    # Delete swarm record only\n"
    "  orvex swarm destroy swarm-123 --destroy-vms     # Delete swarm and all VMs\n"
    "  orvex swarm destroy swarm-123 --json             # Output as JSON";

const char* const kListLong =
    "List all your swarms with optional status filter.\n"
    "\n"
    "Examples:\n"
    "  orvex swarm list\n"
    "  orvex swarm list --status active\n"
    "  orvex swarm list --json";

const char* const kShowLong =
    "Show detailed information for a specific swarm.\n"
    "\n"
    "Examples:\n"
    "  orvex swarm show swarm-123\n"
    "  orvex swarm show swarm-123 --json";

const char* const kJobLong =
    "Show the status or full results of a swarm job.\n"
    "\n"
    "Examples:\n"
    "  orvex swarm job job-abc123              # Show job status\n"
    "  orvex swarm job job-abc123 --results    # Show full results with output\n"
    "  orvex swarm job job-abc123 --json       # Output as JSON\n"
    "  orvex swarm job job-abc123 --wait       # Follow the job until it ends\n"
    "\n"
    "With --wait it exits 0 when the job ended with no failed VM, 2 when VMs failed,\n"
    "124 when --wait-timeout ran out and 130 on Ctrl-C (the job keeps running on the\n"
    "service in these two), 1 on any other error.";

// The options; several commands share --ssh-key, and --json is json_flag.hpp's.
void completeStatus(const cli::CompletionQuery&, cli::Offers& o) {
    // The same four words stand in the help text of kStatus, so a new status belongs in both
    // places. They are suggestions only: runList passes on whatever was typed.
    for (const char* status : {"pending", "active", "draining", "terminated"}) o.add(status);
}

// The default project named in the help is not a default value of the option: the string stays
// empty and runSpawn resolves the project.
constexpr auto kProject =
    cli::Opt<std::string>{"project", "Project ID (uses default if not specified)"}.completedBy(
        completeProjects);
constexpr cli::Opt<int64_t> kCount{"count", "Number of VMs to spawn", 1};
constexpr auto kBlueprint =
    cli::Opt<std::string>{"blueprint", "Blueprint ID (e.g., ubuntu-dev)"}.completedBy(
        completeBlueprints);
constexpr auto kName = cli::Opt<std::string>{"name", "Swarm name (required)"}.required();
constexpr cli::Opt<std::string> kFlavor{"flavor", "Flavor ID for VM sizing", "standard"};
constexpr auto kRunCommand =
    cli::Opt<std::string>{"command", "Command to execute on all VMs"}.required();
// The 300 appears both in the help text and as the default value; change them together.
constexpr cli::Opt<int64_t> kRunTimeout{"timeout", "Timeout in seconds (default: 300)", 300};
constexpr cli::Opt<bool> kParallel{"parallel", "Run on all VMs in parallel", true};
constexpr auto kScatterCommand =
    cli::Opt<std::string>{"command", "Command template with $INPUT placeholder"}.required();
constexpr auto kInput =
    cli::Opt<std::vector<std::string>>{"input", "Input to assign to a VM (can be repeated)"}
        .required();
// Shares the name `timeout` with kRunTimeout but has its own default, 600 against 300, so each
// handler must read the constant that its command lists.
constexpr cli::Opt<int64_t> kScatterTimeout{"timeout", "Timeout per VM in seconds", 600};
constexpr cli::Opt<bool> kDestroyVMs{"destroy-vms", "Also destroy all VMs in the swarm"};
constexpr auto kStatus =
    cli::Opt<std::string>{"status", "Filter by status (pending|active|draining|terminated)"}
        .completedBy(completeStatus);
// For `swarm job`, where results can be shown with or without --wait. run and scatter use
// kResultsAtEnd, the same flag name under a stricter rule.
constexpr cli::Opt<bool> kResults{"results", "Show full results with output"};
constexpr cli::Opt<bool> kResultsAtEnd{"results",
                                       "With --wait, show full results with output at the end"};
// kWaitJob and kWaitSwarm are one flag name with two help texts; waitFor is told which of them the
// command lists.
constexpr cli::Opt<bool> kWaitJob{"wait", "Wait until the job has ended, showing its progress"};
constexpr cli::Opt<bool> kWaitSwarm{"wait", "Wait until the swarm is active, showing its progress"};
// Kept as text so that waitFor can parse it and word the error itself; an empty string means no
// limit was given.
constexpr cli::Opt<std::string> kWaitTimeout{
    "wait-timeout", "Stop waiting after this long, e.g. 90s, 10m, 1h30m (default: no limit)"};
// Not marked required: the handlers check it themselves, after the login check.
constexpr auto kSSHKey =
    cli::Opt<std::string>{"ssh-key", "Path to SSH private key file (required)"}.path();

// Handlers: the flags, then the execute function; the shell has checked the login.

// The wait the line asks for, if any: --wait, and --wait-timeout only beside it.
Result<std::optional<WaitLimit>> waitFor(const cli::Context& ctx, const cli::Opt<bool>& wait) {
    // Three outcomes: an error for a bad line, an empty optional for no wait, and a WaitLimit for
    // a wait. Callers therefore test twice, first the Result and then the optional inside it.
    const std::string timeout = ctx.flags.get(kWaitTimeout);
    if (!ctx.flags.get(wait)) {
        // A limit without a wait would have no effect, so it is refused instead of being ignored.
        if (!timeout.empty()) {
            return fail("--wait-timeout needs --wait");
        }
        return std::nullopt;
    }
    // Without --wait-timeout the limit keeps its default timeout, which the flag's help describes
    // as no limit.
    WaitLimit limit;
    if (!timeout.empty()) {
        auto span = text::parseDuration(timeout);
        // A negative span parses well, so it is turned into an error here to share the message
        // below: `-5s` is reported as an invalid argument ending in "a negative duration". Zero
        // passes.
        if (span && span->count() < 0) {
            span = fail("a negative duration");
        }
        if (!span) {
            return fail("invalid argument " + text::quote(timeout) +
                        " for \"--wait-timeout\" flag: " + span.error().message());
        }
        // Reached only with a parsed span that is zero or more.
        limit.timeout = *span;
    }
    return limit;
}

// Whether the job's results are to be shown once it has ended: only beside --wait.
Result<bool> resultsAtEnd(const cli::Context& ctx, const std::optional<WaitLimit>& wait) {
    // A job just submitted has no final results to show, hence the tie to --wait. `swarm job` does
    // not call this, since its job may have ended long ago.
    const bool results = ctx.flags.get(kResultsAtEnd);
    if (results && !wait) {
        return fail("--results needs --wait");
    }
    return results;
}

Result<> runSpawn(cli::Context& ctx) {
    // Checked before the project is resolved and the swarm requested, so a mistyped
    // `--wait-timeout` cannot leave a new swarm behind.
    auto wait = waitFor(ctx, kWaitSwarm);
    if (!wait) {
        return fail(wait.error());
    }
    const Services s = services(ctx);
    std::string projectID = ctx.flags.get(kProject);
    // Only a missing --project is resolved; a given value goes to the service as typed.
    if (projectID.empty()) {
        auto resolved = resolveProjectID(s, {});
        if (!resolved) {
            return fail(resolved.error());
        }
        projectID = std::move(*resolved);
    }
    // `wait` is a Result around an optional, so *wait hands over the optional, which is empty when
    // no wait was asked for.
    return executeSwarmSpawn(s, projectID,
                             SwarmSpawnValues{
                                 .count = ctx.flags.get(kCount),
                                 .blueprint = ctx.flags.get(kBlueprint),
                                 .name = ctx.flags.get(kName),
                                 .flavor = ctx.flags.get(kFlavor),
                                 .wait = *wait,
                                 .json = ctx.flags.get(kJSON),
                             });
}

// The key file named by --ssh-key; there is no fallback to a configured identity,
// since the service must be handed exactly the key the user chose. Each command names
// itself in the message for a missing flag.
Result<std::string> privateKeyFor(const cli::Context& ctx, const char* missingMessage) {
    const std::string path = ctx.flags.get(kSSHKey);
    // This check stands in for a required mark on the option, and the caller's text names the
    // command, as in "--ssh-key is required for swarm run".
    if (path.empty()) {
        return fail(missingMessage);
    }
    // loadSSHKeyFile already adds the path to its error; the prefix here says what the file was
    // wanted for. Neither message contains the key's text.
    auto key = loadSSHKeyFile(path);
    if (!key) {
        return fail(key.error().wrap("read SSH key"));
    }
    return key;
}

// What swarm run and swarm scatter take beside their command: the wait, what it shows at
// the end, and the key, checked in the order a user meets them.
struct JobSubmission {
    // Empty when the job is to be submitted without following it.
    std::optional<WaitLimit> wait;
    // True only if `wait` is set, as resultsAtEnd refuses the other case.
    bool results = false;
    // The text of the key file, not its path; the handlers move it on into the request values.
    std::string privateKey;
};

// Stops at the first failure: wait flags, then --results, then the key. A line with both a bad
// --wait-timeout and no --ssh-key thus reports the timeout, and the key file is read only once the
// other checks have passed.
Result<JobSubmission> jobSubmission(const cli::Context& ctx, const char* missingKeyMessage) {
    auto wait = waitFor(ctx, kWaitJob);
    if (!wait) {
        return fail(wait.error());
    }
    auto results = resultsAtEnd(ctx, *wait);
    if (!results) {
        return fail(results.error());
    }
    auto key = privateKeyFor(ctx, missingKeyMessage);
    if (!key) {
        return fail(key.error());
    }
    // The key is moved so that no second copy of it is made here.
    return JobSubmission{.wait = *wait, .results = *results, .privateKey = std::move(*key)};
}

// args.at(0) is the swarm ID, guaranteed by the exactly(1) rule in swarmRunCommand; at() would
// throw if that rule were loosened. The same holds for the other handlers that read it.
Result<> runRun(cli::Context& ctx) {
    auto job = jobSubmission(ctx, "--ssh-key is required for swarm run");
    if (!job) {
        return fail(job.error());
    }
    // The key is moved out of job, so job->privateKey must not be read after this; wait and
    // results are separate members and stay valid.
    return executeSwarmRun(services(ctx), ctx.args.at(0),
                           SwarmRunValues{
                               .command = ctx.flags.get(kRunCommand),
                               .timeoutSeconds = ctx.flags.get(kRunTimeout),
                               .parallel = ctx.flags.get(kParallel),
                               .privateKey = std::move(job->privateKey),
                               .wait = job->wait,
                               .results = job->results,
                               .json = ctx.flags.get(kJSON),
                           });
}

// Differs from runRun in taking a list of inputs and its own command and timeout options, and in
// having no --parallel.
Result<> runScatter(cli::Context& ctx) {
    auto job = jobSubmission(ctx, "--ssh-key is required for swarm scatter");
    if (!job) {
        return fail(job.error());
    }
    return executeSwarmScatter(services(ctx), ctx.args.at(0),
                               SwarmScatterValues{
                                   .command = ctx.flags.get(kScatterCommand),
                                   .inputs = ctx.flags.get(kInput),
                                   .timeoutSeconds = ctx.flags.get(kScatterTimeout),
                                   .privateKey = std::move(job->privateKey),
                                   .wait = job->wait,
                                   .results = job->results,
                                   .json = ctx.flags.get(kJSON),
                               });
}

// The value of --destroy-vms is passed straight on; there is no question to the user before the
// swarm is deleted.
Result<> runDestroy(cli::Context& ctx) {
    return executeSwarmDestroy(services(ctx), ctx.args.at(0), ctx.flags.get(kDestroyVMs),
                               ctx.flags.get(kJSON));
}

// Without --status the filter is the empty string, handed on like any other value.
Result<> runList(cli::Context& ctx) {
    return executeSwarmList(services(ctx), ctx.flags.get(kStatus), ctx.flags.get(kJSON));
}

Result<> runShow(cli::Context& ctx) {
    return executeSwarmShow(services(ctx), ctx.args.at(0), ctx.flags.get(kJSON));
}

// Chooses between three views. With --wait the job is followed first and --results picks what is
// shown at its end; without it, --results fetches the results at once and a plain line shows the
// status.
Result<> runJob(cli::Context& ctx) {
    // Run even for a plain status line, because it also refuses a --wait-timeout that stands
    // without --wait.
    auto wait = waitFor(ctx, kWaitJob);
    if (!wait) {
        return fail(wait.error());
    }
    const Services s = services(ctx);
    const bool json = ctx.flags.get(kJSON);
    // Tests the inner optional, as the Result was checked above; **wait below is then the
    // WaitLimit itself.
    if (*wait) {
        return executeSwarmJobWait(s, ctx.args.at(0),
                                   SwarmJobView{.results = ctx.flags.get(kResults), .json = json},
                                   **wait);
    }
    // Read directly and not through resultsAtEnd, which would refuse --results without --wait.
    if (ctx.flags.get(kResults)) {
        return executeSwarmJobResults(s, ctx.args.at(0), json);
    }
    return executeSwarmJobStatus(s, ctx.args.at(0), json);
}

// Each builder must list every option its handler reads. waitFor reads kWaitTimeout as well as the
// wait flag, so the two are listed together in spawn, run, scatter and job.
cli::Command swarmSpawnCommand() {
    return cli::Command{
        .use = "spawn",
        .shortHelp = "Create a swarm of VMs",
        .longHelp = kSpawnLong,
        .flags =
            {
                kProject,
                kCount,
                kBlueprint,
                kName,
                kFlavor,
                kWaitSwarm,
                kWaitTimeout,
                kJSON,
            },
        .needsAccount = true,
        .run = runSpawn,
    };
}

// Lists kResultsAtEnd because jobSubmission reads that constant; kResults belongs to `swarm job`
// alone.
cli::Command swarmRunCommand() {
    return cli::Command{
        .use = "run <swarm-id>",
        .shortHelp = "Execute command on all VMs in a swarm",
        .longHelp = kRunLong,
        .args = cli::ArgRule::exactly(1),
        .flags =
            {
                kRunCommand,
                kRunTimeout,
                kParallel,
                kSSHKey,
                kWaitJob,
                kWaitTimeout,
                kResultsAtEnd,
                kJSON,
            },
        .needsAccount = true,
        .run = runRun,
        .completeArgs = completeSwarms,
    };
}

cli::Command swarmScatterCommand() {
    return cli::Command{
        .use = "scatter <swarm-id>",
        .shortHelp = "Distribute inputs across VMs in a swarm",
        .longHelp = kScatterLong,
        .args = cli::ArgRule::exactly(1),
        .flags =
            {
                kScatterCommand,
                kInput,
                kScatterTimeout,
                kSSHKey,
                kWaitJob,
                kWaitTimeout,
                kResultsAtEnd,
                kJSON,
            },
        .needsAccount = true,
        .run = runScatter,
        .completeArgs = completeSwarms,
    };
}

// completeSwarms offers swarm IDs for the argument, as in run, scatter and show.
cli::Command swarmDestroyCommand() {
    return cli::Command{
        .use = "destroy <swarm-id>",
        .shortHelp = "Delete a swarm",
        .longHelp = kDestroyLong,
        .args = cli::ArgRule::exactly(1),
        .flags = {kDestroyVMs, kJSON},
        .needsAccount = true,
        .run = runDestroy,
        .completeArgs = completeSwarms,
    };
}

cli::Command swarmListCommand() {
    return cli::Command{
        .use = "list",
        .shortHelp = "List your swarms",
        .longHelp = kListLong,
        .flags =
            {
                kStatus,
                kJSON,
            },
        .needsAccount = true,
        .run = runList,
    };
}

cli::Command swarmShowCommand() {
    return cli::Command{
        .use = "show <swarm-id>",
        .shortHelp = "Show swarm details",
        .longHelp = kShowLong,
        .args = cli::ArgRule::exactly(1),
        .flags = {kJSON},
        .needsAccount = true,
        .run = runShow,
        .completeArgs = completeSwarms,
    };
}

// No completeArgs here: the argument is a job ID, so completeSwarms would offer the wrong kind.
cli::Command swarmJobCommand() {
    return cli::Command{
        .use = "job <job-id>",
        .shortHelp = "Show job status or results",
        .longHelp = kJobLong,
        .args = cli::ArgRule::exactly(1),
        .flags = {kResults, kJSON, kWaitJob, kWaitTimeout},
        .needsAccount = true,
        .run = runJob,
    };
}

}  // namespace

// The parent has no handler of its own. A new subcommand needs its builder added to this list to
// be reachable, and an example in kSwarmLong if it should show in the group's help.
cli::Command swarmCommand() {
    return cli::Command{
        .use = "swarm",
        .shortHelp = "Manage VM swarms",
        .longHelp = kSwarmLong,
        .children =
            {
                swarmSpawnCommand(),
                swarmRunCommand(),
                swarmScatterCommand(),
                swarmDestroyCommand(),
                swarmListCommand(),
                swarmShowCommand(),
                swarmJobCommand(),
            },
    };
}

}  // namespace orvex::commands
