/*
 * Runs the VM listing under a top-level name: the handler reads the JSON flag and executeList
 * passes it on to executeVMsList, whose result comes back unchanged.
 */
#include "commands/list.hpp"
#include "commands/json_flag.hpp"
#include "commands/session.hpp"
#include "commands/vm/vm.hpp"

namespace orvex::commands {

namespace {

const char* const kListLong =
    "List all your VMs across all projects.\n"
    "\n"
    "This is a convenience alias for 'orvex vms list'.\n"
    "\n"
    "Examples:\n"
    "  orvex list                    # List all your VMs\n"
    "  orvex list --json             # List all your VMs as JSON";

Result<> runList(cli::Context& ctx) { return executeList(services(ctx), ctx.flags.get(kJSON)); }

}  // namespace

Result<> executeList(const Services& s, bool json) { return executeVMsList(s, json); }

// The alias is a command of its own, so its flag and its need for an account are declared here.
cli::Command listCommand() {
    return cli::Command{
        .use = "list",
        .shortHelp = "List your VMs (alias for 'orvex vms list')",
        .longHelp = kListLong,
        .flags = {kJSON},
        .needsAccount = true,
        .run = runList,
    };
}

}  // namespace orvex::commands
