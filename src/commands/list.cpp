#include "commands/commands.hpp"

namespace orvex::commands {

cli::Command listCommand() {
    return cli::Command{.use = "list", .shortHelp = "TODO", .run = notBuiltYet};
}

}  // namespace orvex::commands
