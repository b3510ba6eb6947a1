#include "commands/commands.hpp"

namespace orvex::commands {

cli::Command sshKeyCommand() {
    return cli::Command{.use = "ssh-key", .shortHelp = "TODO", .run = notBuiltYet};
}

}  // namespace orvex::commands
