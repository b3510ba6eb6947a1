#include "commands/commands.hpp"

namespace orvex::commands {

cli::Command showCommand() {
    return cli::Command{.use = "show", .shortHelp = "TODO", .run = notBuiltYet};
}

}  // namespace orvex::commands
