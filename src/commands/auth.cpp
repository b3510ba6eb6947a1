#include "commands/commands.hpp"

namespace orvex::commands {

cli::Command signupCommand() {
    return cli::Command{.use = "signup", .shortHelp = "TODO", .run = notBuiltYet};
}

cli::Command verifyCommand() {
    return cli::Command{.use = "verify", .shortHelp = "TODO", .run = notBuiltYet};
}

cli::Command resetPasswordCommand() {
    return cli::Command{.use = "reset-password", .shortHelp = "TODO", .run = notBuiltYet};
}

cli::Command resetPasswordConfirmCommand() {
    return cli::Command{.use = "reset-password-confirm", .shortHelp = "TODO", .run = notBuiltYet};
}

}  // namespace orvex::commands
