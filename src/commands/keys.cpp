#include "commands/commands.hpp"

namespace orvex::commands {

cli::Command keysCommand() {
    using cli::ArgRule;
    using cli::Command;
    return Command{
        .use = "keys",
        .shortHelp = "Manage API keys",
        .longHelp = "List, create, and revoke API keys.",
        .children =
            {
                Command{
                    .use = "list",
                    .shortHelp = "List your API keys",
                    .run = notBuiltYet,
                },
                Command{
                    .use = "create <name>",
                    .shortHelp = "Create a new API key",
                    .args = ArgRule::exactly(1),
                    .run = notBuiltYet,
                },
                Command{
                    .use = "revoke <key-id>",
                    .shortHelp = "Revoke an API key",
                    .args = ArgRule::exactly(1),
                    .run = notBuiltYet,
                },
            },
    };
}

}  // namespace orvex::commands
