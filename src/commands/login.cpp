#include "commands/commands.hpp"

namespace orvex::commands {

cli::Command loginCommand() {
    return cli::Command{.use = "login", .shortHelp = "TODO", .run = notBuiltYet};
}

}  // namespace orvex::commands
