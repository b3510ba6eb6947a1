#include "commands/commands.hpp"

namespace orvex::commands {

namespace {

const char* const kBalanceLong =
    "Display the current OCU (Orvex Compute Units) balance for your project\n"
    "and list recent transaction history showing credits and debits.\n"
    "\n"
    "Examples:\n"
    "  # Show balance with human-readable formatting\n"
    "  orvex balance\n"
    "\n"
    "  # Output as JSON for scripting\n"
    "  orvex balance --json";

}  // namespace

cli::Command balanceCommand() {
    return cli::Command{
        .use = "balance",
        .shortHelp = "Show current OCU balance and recent transactions",
        .longHelp = kBalanceLong,
        .flags = {cli::Flag::boolean("json", "Output in JSON format")},
        .run = notBuiltYet,
    };
}

}  // namespace orvex::commands
