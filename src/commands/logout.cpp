#include "commands/commands.hpp"

namespace orvex::commands {

namespace {

const char* const kLogoutLong =
    "Remove your API key from the local config file.\n"
    "\n"
    "This does not invalidate the API key on the server - use 'orvex keys revoke' for that.";

}  // namespace

cli::Command logoutCommand() {
    return cli::Command{
        .use = "logout",
        .shortHelp = "Remove stored credentials",
        .longHelp = kLogoutLong,
        .run = notBuiltYet,
    };
}

}  // namespace orvex::commands
