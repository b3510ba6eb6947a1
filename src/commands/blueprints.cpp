#include "commands/commands.hpp"

namespace orvex::commands {

cli::Command blueprintsCommand() {
    using cli::Command;
    return Command{
        .use = "blueprints",
        .shortHelp = "Discover available VM blueprints",
        .longHelp = "List and show details of available VM blueprints.",
        .children =
            {
                Command{
                    .use = "list",
                    .shortHelp = "List all available blueprints",
                    .run = notBuiltYet,
                },
                Command{
                    .use = "show <id>",
                    .shortHelp = "Show details of a specific blueprint",
                    .args = cli::ArgRule::exactly(1),
                    .run = notBuiltYet,
                },
            },
    };
}

}  // namespace orvex::commands
