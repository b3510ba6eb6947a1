#include "commands/commands.hpp"

namespace orvex::commands {

cli::Command usageCommand() {
    return cli::Command{.use = "usage", .shortHelp = "TODO", .run = notBuiltYet};
}

}  // namespace orvex::commands
