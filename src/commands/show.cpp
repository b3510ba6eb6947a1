#include "commands/commands.hpp"

namespace orvex::commands {

namespace {

const char* const kShowLong =
    "Show your account overview, or details for a specific VM.\n"
    "\n"
    "Without arguments, shows an account summary including:\n"
    "  - Your email and customer ID\n"
    "  - Number of projects\n"
    "  - VM counts by state\n"
    "\n"
    "With a VM ID argument, shows detailed info for that VM (same as 'orvex vm show').\n"
    "\n"
    "Examples:\n"
    "  orvex show                    # Account overview\n"
    "  orvex show vm-abc123          # Show specific VM details";

}  // namespace

cli::Command showCommand() {
    return cli::Command{
        .use = "show [vm-id]",
        .shortHelp = "Show account overview or VM details",
        .longHelp = kShowLong,
        .args = cli::ArgRule::atMost(1),
        .run = notBuiltYet,
    };
}

}  // namespace orvex::commands
