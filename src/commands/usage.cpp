#include "commands/commands.hpp"

namespace orvex::commands {

namespace {

const char* const kUsageLong =
    "Display VM usage history including OCUs (Orvex Compute Units) consumed.\n"
    "\n"
    "Shows both running VMs (currently consuming resources) and completed\n"
    "usage records with duration and OCU calculations.\n"
    "\n"
    "Examples:\n"
    "  orvex usage                              # Show all usage\n"
    "  orvex usage --since=2026-01-01           # Since date\n"
    "  orvex usage --until=2026-01-31           # Until date\n"
    "  orvex usage --since=2026-01-01 --until=2026-01-31\n"
    "  orvex usage --json                       # JSON output for scripting";

}  // namespace

cli::Command usageCommand() {
    using cli::Flag;
    return cli::Command{
        .use = "usage",
        .shortHelp = "Show VM usage history and OCUs consumed",
        .longHelp = kUsageLong,
        .flags =
            {
                Flag::string("since", "Filter usage from date (YYYY-MM-DD)"),
                Flag::string("until", "Filter usage until date (YYYY-MM-DD)"),
                Flag::boolean("json", "Output in JSON format"),
            },
        .run = notBuiltYet,
    };
}

}  // namespace orvex::commands
