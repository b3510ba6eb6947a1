#include "commands/commands.hpp"

namespace orvex::commands {

cli::Command sshConfigCommand() {
    return cli::Command{.use = "ssh-config", .shortHelp = "TODO", .run = notBuiltYet};
}

}  // namespace orvex::commands
