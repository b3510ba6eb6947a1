#include "commands/commands.hpp"

namespace orvex::commands {

namespace {

// The example comments all begin in one column, so the spacing below is exact.
const char* const kLoginLong =
    "Login to Orvex with email/password or API key.\n"
    "\n"
    "If you have an account, use email and password to authenticate.\n"
    "This will generate a new API key and save it for future requests.\n"
    "\n"
    "Alternatively, if you already have an API key, use --api-key to login directly.\n"
    "\n"
    "Examples:\n"
    "  orvex login                           # Interactive email/password prompt\n"
    "  orvex login user@example.com          # Email as positional arg\n"
    "  orvex login --email user@example.com  # Email provided, prompt for password\n"
    "  orvex login --api-key YOUR_API_KEY    # Direct API key login";

}  // namespace

cli::Command loginCommand() {
    using cli::Flag;
    return cli::Command{
        .use = "login [email]",
        .shortHelp = "Login to your Orvex account",
        .longHelp = kLoginLong,
        .flags =
            {
                Flag::string("api-key", "API key (direct login)"),
                Flag::string("email", "Email address"),
                Flag::string("password", "Password"),
            },
        .run = notBuiltYet,
    };
}

}  // namespace orvex::commands
