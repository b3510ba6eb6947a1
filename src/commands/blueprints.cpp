#include "commands/commands.hpp"

namespace orvex::commands {

cli::Command blueprintsCommand() {
    return cli::Command{.use = "blueprints", .shortHelp = "TODO", .run = notBuiltYet};
}

}  // namespace orvex::commands
