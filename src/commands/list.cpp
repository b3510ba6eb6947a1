#include "commands/list.hpp"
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
    "  orvex list                    # List all your VMs";

Result<> runList(cli::Context& ctx) { return executeList(services(ctx)); }

}  // namespace

Result<> executeList(const Services& s) { return executeVMsList(s); }

cli::Command listCommand() {
    return cli::Command{
        .use = "list",
        .shortHelp = "List your VMs (alias for 'orvex vms list')",
        .longHelp = kListLong,
        .needsAccount = true,
        .run = runList,
    };
}

}  // namespace orvex::commands
