#include "commands/commands.hpp"

namespace orvex::commands {

cli::Command sshCommand() {
    return cli::Command{.use = "ssh", .shortHelp = "TODO", .run = notBuiltYet};
}

}  // namespace orvex::commands
