#include "commands/commands.hpp"

namespace orvex::commands {

namespace {

const char* const kListLong =
    "List all your VMs across all projects.\n"
    "\n"
    "This is a convenience alias for 'orvex vms list'.\n"
    "\n"
    "Examples:\n"
    "  orvex list                    # List all your VMs";

}  // namespace

cli::Command listCommand() {
    return cli::Command{
        .use = "list",
        .shortHelp = "List your VMs (alias for 'orvex vms list')",
        .longHelp = kListLong,
        .run = notBuiltYet,
    };
}

}  // namespace orvex::commands
