#include "commands/commands.hpp"

namespace orvex::commands {

cli::Command keysCommand() {
    return cli::Command{.use = "keys", .shortHelp = "TODO", .run = notBuiltYet};
}

}  // namespace orvex::commands
