#include "commands/commands.hpp"

namespace orvex::commands {

namespace {

// The example comments line up in one column per text, so the spacing below is exact.
const char* const kSignupLong =
    "Create a new Orvex account.\n"
    "\n"
    "You will receive a verification code to confirm your email.\n"
    "After verification, you'll receive an API key for authentication.\n"
    "\n"
    "Examples:\n"
    "  orvex signup user@example.com           # Email as positional arg\n"
    "  orvex signup --email user@example.com   # Email as flag";

const char* const kVerifyLong =
    "Verify your email address with the verification code.\n"
    "\n"
    "After successful verification, your API key will be saved for future use.\n"
    "\n"
    "Examples:\n"
    "  orvex verify user@example.com --code 123456   # Email as positional arg\n"
    "  orvex verify --email user@example.com --code 123456";

const char* const kResetPasswordLong =
    "Request a password reset code.\n"
    "\n"
    "A reset code will be sent to your email. Use 'orvex reset-password-confirm'\n"
    "to complete the reset with the code and your new password.\n"
    "\n"
    "Examples:\n"
    "  orvex reset-password user@example.com        # Email as positional arg\n"
    "  orvex reset-password --email user@example.com";

const char* const kResetPasswordConfirmLong =
    "Complete the password reset with the code sent to your email.\n"
    "\n"
    "After resetting your password, use 'orvex login' to log in with the new password.\n"
    "\n"
    "Examples:\n"
    "  orvex reset-password-confirm user@example.com --code 123456 --password newpassword\n"
    "  orvex reset-password-confirm --email user@example.com --code 123456 --password newpassword";

cli::Flag emailFlag() { return cli::Flag::string("email", "Email address"); }

}  // namespace

cli::Command signupCommand() {
    return cli::Command{
        .use = "signup [email]",
        .shortHelp = "Create a new Orvex account",
        .longHelp = kSignupLong,
        .flags = {emailFlag(), cli::Flag::string("password", "Password")},
        .run = notBuiltYet,
    };
}

cli::Command verifyCommand() {
    return cli::Command{
        .use = "verify [email]",
        .shortHelp = "Verify your email with the code",
        .longHelp = kVerifyLong,
        .flags = {emailFlag(), cli::Flag::string("code", "Verification code")},
        .run = notBuiltYet,
    };
}

cli::Command resetPasswordCommand() {
    return cli::Command{
        .use = "reset-password [email]",
        .shortHelp = "Reset your password",
        .longHelp = kResetPasswordLong,
        .flags = {emailFlag()},
        .run = notBuiltYet,
    };
}

cli::Command resetPasswordConfirmCommand() {
    return cli::Command{
        .use = "reset-password-confirm [email]",
        .shortHelp = "Confirm password reset with code",
        .longHelp = kResetPasswordConfirmLong,
        .flags =
            {
                emailFlag(),
                cli::Flag::string("code", "Reset code from email"),
                cli::Flag::string("password", "New password"),
            },
        .run = notBuiltYet,
    };
}

}  // namespace orvex::commands
