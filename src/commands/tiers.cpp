#include "commands/commands.hpp"

namespace orvex::commands {

cli::Command tiersCommand() {
    using cli::Command;
    return Command{
        .use = "tiers",
        .shortHelp = "Discover available VM tiers",
        .longHelp = "List and show details of available VM hardware tiers.",
        .children =
            {
                Command{
                    .use = "list",
                    .shortHelp = "List all available tiers",
                    .run = notBuiltYet,
                },
                Command{
                    .use = "show <id>",
                    .shortHelp = "Show details of a specific tier",
                    .args = cli::ArgRule::exactly(1),
                    .run = notBuiltYet,
                },
            },
    };
}

}  // namespace orvex::commands
