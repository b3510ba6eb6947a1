#include "commands/commands.hpp"

namespace orvex::commands {

cli::Command tiersCommand() {
    return cli::Command{.use = "tiers", .shortHelp = "TODO", .run = notBuiltYet};
}

}  // namespace orvex::commands
