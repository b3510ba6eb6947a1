#include "commands/commands.hpp"

namespace orvex::commands {

cli::Command logoutCommand() {
    return cli::Command{.use = "logout", .shortHelp = "TODO", .run = notBuiltYet};
}

}  // namespace orvex::commands
