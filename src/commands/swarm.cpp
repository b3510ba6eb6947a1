/*
 * Builds a `swarm` command without subcommands, its handler being notBuiltYet.
 */
#include "commands/commands.hpp"

namespace orvex::commands {

cli::Command swarmCommand() {
    return cli::Command{.use = "swarm", .shortHelp = "TODO", .run = notBuiltYet};
}

}  // namespace orvex::commands
