#include "commands/commands.hpp"

namespace orvex::commands {

cli::Command projectsCommand() {
    return cli::Command{.use = "projects", .shortHelp = "TODO", .run = notBuiltYet};
}

cli::Command projectCommand() {
    return cli::Command{.use = "project", .shortHelp = "TODO", .run = notBuiltYet};
}

}  // namespace orvex::commands
