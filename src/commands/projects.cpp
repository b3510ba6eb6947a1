#include "commands/commands.hpp"

namespace orvex::commands {

// Listing and creation live under the plural group, deletion under the singular one.

cli::Command projectsCommand() {
    using cli::ArgRule;
    using cli::Command;
    return Command{
        .use = "projects",
        .shortHelp = "Manage projects",
        .longHelp = "List and create projects.",
        .children =
            {
                Command{
                    .use = "list",
                    .shortHelp = "List your projects",
                    .run = notBuiltYet,
                },
                Command{
                    .use = "create <name>",
                    .shortHelp = "Create a new project",
                    .args = ArgRule::exactly(1),
                    .flags = {cli::Flag::integer("quota", "Maximum VMs allowed (0 = default)")},
                    .run = notBuiltYet,
                },
            },
    };
}

cli::Command projectCommand() {
    using cli::Command;
    return Command{
        .use = "project",
        .shortHelp = "Manage a specific project",
        .longHelp = "Delete a specific project by ID.",
        .children =
            {
                Command{
                    .use = "delete <project-id>",
                    .shortHelp = "Delete a project",
                    .args = cli::ArgRule::exactly(1),
                    .run = notBuiltYet,
                },
            },
    };
}

}  // namespace orvex::commands
