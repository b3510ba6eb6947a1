#include "commands/commands.hpp"

namespace orvex::commands {

cli::Command configCommand() {
    return cli::Command{.use = "config", .shortHelp = "TODO", .run = notBuiltYet};
}

}  // namespace orvex::commands
