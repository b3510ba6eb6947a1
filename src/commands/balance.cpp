#include "commands/commands.hpp"

namespace orvex::commands {

cli::Command balanceCommand() {
    return cli::Command{.use = "balance", .shortHelp = "TODO", .run = notBuiltYet};
}

}  // namespace orvex::commands
