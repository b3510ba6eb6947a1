/*
 * Builds the command tree for managing VMs and connects each subcommand to the function that
 * carries it out. A handler takes the parsed context, gets the services from it, reads the
 * arguments and flags it needs and returns the executor's result unchanged. Listing and spawning
 * have handlers of their own, while the subcommands that take a VM ID share two templates. The
 * flag constants tie both halves together: the tree declares them and the handlers look values up
 * by them, so a flag has to be kept in step in both places.
 */
#include <ostream>
#include <string>
#include <utility>

#include "commands/completers.hpp"
#include "commands/json_flag.hpp"
#include "commands/project_resolution.hpp"
#include "commands/session.hpp"
#include "commands/vm/vm.hpp"

namespace orvex::commands {

namespace {

// The compiler joins the adjacent literals into one string, so every line but the last carries its
// own newline.
const char* const kVMLong =
    "List, spawn, and delete VMs.\n"
    "\n"
    "Examples:\n"
    "  orvex vm list                                    # List all your VMs\n"
    "  orvex vm list --json                             # List all your VMs as JSON\n"
    "  orvex vm spawn                                   # Spawn VM with defaults (base blueprint, nano tier)\n"
    "  orvex vm spawn --blueprint=claude-native         # Spawn Claude Code environment\n"
    "  orvex vm spawn --tier=dev                        # Spawn with 2 vCPU, 2GB RAM\n"
    "  orvex vm spawn --blueprint=python-agent --tier=micro\n"
    "  orvex vm show <vm-id>                            # Show VM details + SSH keys\n"
    "  orvex vm delete <vm-id>                          # Delete a VM\n"
    "\n"
    "Discover options:\n"
    "  orvex blueprints list                            # See available blueprints\n"
    "  orvex tiers list                                 # See available hardware tiers";

// The blueprint and tier figures are fixed text, not fetched from the service. They have to be
// edited by hand when the offer changes; the two list commands named at the end give the full
// details.
const char* const kSpawnLong =
    "Spawn a new VM in a project. If project-id is omitted, uses your default project.\n"
    "\n"
    "Blueprints define what software is pre-installed:\n"
    "  base           Minimal Ubuntu 24.04 with SSH (128MB min)\n"
    "  claude-native  Claude Code with Node.js 22 (2GB min)\n"
    "  python-agent   Python AI agent runtime (512MB min)\n"
    "  opencode       OpenCode with OAuth (2GB min)\n"
    "\n"
    "Tiers define hardware resources:\n"
    "  nano      1 vCPU,  128MB RAM,  1GB disk\n"
    "  micro     1 vCPU,  512MB RAM,  4GB disk\n"
    "  small     1 vCPU, 1024MB RAM,  8GB disk\n"
    "  dev       2 vCPU, 2048MB RAM, 16GB disk\n"
    "  dev-plus  4 vCPU, 4096MB RAM, 32GB disk\n"
    "\n"
    "Examples:\n"
    "  orvex vm spawn                                   # Uses defaults (base, auto-tier)\n"
    "  orvex vm spawn --blueprint=claude-native         # Claude Code on recommended tier\n"
    "  orvex vm spawn --blueprint=base --tier=nano      # Minimal VM\n"
    "  orvex vm spawn --tier=dev-plus                   # High-performance base VM\n"
    "  orvex vm spawn myproject --blueprint=python-agent\n"
    "\n"
    "Run 'orvex blueprints list' or 'orvex tiers list' for full details.";

const char* const kFreezeLong =
    "Freeze a running VM to save its state.\n"
    "\n"
    "A frozen VM consumes no CPU and minimal memory. You can thaw it later\n"
    "to resume exactly where you left off.";

// Makes the same promise as kFreezeLong, that a VM resumes where it left off, so the two texts
// should change together.
const char* const kThawLong =
    "Thaw a frozen VM to resume execution.\n"
    "\n"
    "The VM will resume exactly where it left off when frozen.";

const char* const kShowLong =
    "Show detailed information for a specific VM including SSH keys.\n"
    "\n"
    "Examples:\n"
    "  orvex vm show <vm-id>\n"
    "  orvex vm show <vm-id>   # Also shows SSH keys for the project\n"
    "  orvex vm show <vm-id> --json";

// One constant serves as the declaration in the spawn command's flags and as the key in runSpawn,
// so the flag's name and value type are written once.
constexpr auto kBlueprint =
    cli::Opt<std::string>{"blueprint", "Blueprint to use (e.g., claude-code)"}.completedBy(
        completeBlueprints);
// The value is passed on as typed: runSpawn does not compare it with the tiers listed in the help.
constexpr auto kTier =
    cli::Opt<std::string>{"tier", "Resource tier (e.g., small, medium)"}.completedBy(completeTiers);

Result<> runList(cli::Context& ctx) { return executeVMsList(services(ctx), ctx.flags.get(kJSON)); }

// The project is settled before the spawn is requested, so when it cannot be resolved the error
// goes back as it is and no VM is asked for.
Result<> runSpawn(cli::Context& ctx) {
    const Services s = services(ctx);
    auto projectID = resolveProjectID(s, ctx.args);
    if (!projectID) {
        return fail(projectID.error());
    }
    // The ID can be moved out because projectID is not used again. Designated initializers must
    // follow the order of the fields in VMSpawnOptions, so reordering that struct means reordering
    // these lines.
    return executeVMsSpawn(s, VMSpawnOptions{
                                  .projectID = std::move(*projectID),
                                  .blueprint = ctx.flags.get(kBlueprint),
                                  .tier = ctx.flags.get(kTier),
                                  .json = ctx.flags.get(kJSON),
                              });
}

// The handlers that act on one VM named by the only argument.
using VMAction = Result<> (*)(const Services&, const std::string&);

// The action is a template argument rather than a captured value, so every instantiation is an
// ordinary function with the same signature as runList and can be assigned to a command's run
// field directly.
template <VMAction action>
Result<> runOnVM(cli::Context& ctx) {
    // Relies on the command declaring ArgRule::exactly(1). For "orvex vm delete abc" the action
    // receives "abc", with no check of its form here.
    return action(services(ctx), ctx.args.at(0));
}

// The same for those that write the reply's document with --json.
using VMReport = Result<> (*)(const Services&, const std::string&, bool json);

// Kept apart from runOnVM because it reads kJSON: a command using this template has to list that
// flag, which delete does not.
template <VMReport report>
Result<> runOnVMReport(cli::Context& ctx) {
    return report(services(ctx), ctx.args.at(0), ctx.flags.get(kJSON));
}

}  // namespace

// Returns the whole group by value. The parent has no handler of its own, so the work is done by
// its children.
cli::Command vmCommand() {
    using cli::ArgRule;
    using cli::Command;
    // Fields that are not named keep their defaults, so a new child that needs a login must set
    // needsAccount itself; the parent does not set it. Children whose handler reads the first
    // argument unconditionally pair it with exactly(1), while spawn allows none and leaves the
    // missing project to resolveProjectID.
    return Command{
        .use = "vm",
        .aliases = {"vms"},
        .shortHelp = "Manage VMs",
        .longHelp = kVMLong,
        .children =
            {
                Command{
                    .use = "list",
                    .shortHelp = "List your VMs",
                    .flags = {kJSON},
                    .needsAccount = true,
                    .run = runList,
                },
                Command{
                    .use = "spawn [project-id]",
                    .shortHelp = "Spawn a new VM in a project",
                    .longHelp = kSpawnLong,
                    .args = ArgRule::atMost(1),
                    .flags =
                        {
                            kBlueprint,
                            kTier,
                            kJSON,
                        },
                    .needsAccount = true,
                    .run = runSpawn,
                    .completeArgs = completeProjects,
                },
                Command{
                    .use = "delete <vm-id>",
                    .shortHelp = "Delete a VM",
                    .args = ArgRule::exactly(1),
                    .needsAccount = true,
                    .run = runOnVM<executeVMsDelete>,
                    .completeArgs = completeVMs,
                },
                Command{
                    .use = "freeze <vm-id>",
                    .shortHelp = "Freeze a running VM",
                    .longHelp = kFreezeLong,
                    .args = ArgRule::exactly(1),
                    .flags = {kJSON},
                    .needsAccount = true,
                    .run = runOnVMReport<executeVMsFreeze>,
                    .completeArgs = completeVMs,
                },
                Command{
                    .use = "thaw <vm-id>",
                    .shortHelp = "Thaw a frozen VM",
                    .longHelp = kThawLong,
                    .args = ArgRule::exactly(1),
                    .flags = {kJSON},
                    .needsAccount = true,
                    .run = runOnVMReport<executeVMsThaw>,
                    .completeArgs = completeVMs,
                },
                Command{
                    .use = "show <vm-id>",
                    .aliases = {"status"},
                    .shortHelp = "Show VM details including SSH keys",
                    .longHelp = kShowLong,
                    .args = ArgRule::exactly(1),
                    .flags = {kJSON},
                    .needsAccount = true,
                    .run = runOnVMReport<executeVMsShow>,
                    .completeArgs = completeVMs,
                },
            },
    };
}

}  // namespace orvex::commands
