/*
 * Runs the account commands that work without a login: signup, verification and the two steps of a
 * password reset. Each run function gathers its input from flags, arguments or prompts and hands
 * it to an execute function, which checks it, calls the service and prints the outcome. The checks
 * sit in the execute functions, so they hold for input from every source. Only verification writes
 * the configuration, and it does so after the reply has been found to hold a key.
 */
#include <ostream>

#include "client/client.hpp"
#include "commands/auth.hpp"
#include "commands/session.hpp"
#include "term/prompt.hpp"
#include "text/trim.hpp"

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

// The same constants go into a command's flag list and into ctx.flags.get, so a flag that a run
// function reads must also be listed by its command below.
constexpr cli::Opt<std::string> kEmail{"email", "Email address"};
constexpr cli::Opt<std::string> kPassword{"password", "Password"};
constexpr cli::Opt<std::string> kVerificationCode{"code", "Verification code"};
// Shares the name "code" with kVerificationCode but has its own help text. The two never meet in
// one command, and the same goes for kPassword and kNewPassword.
constexpr cli::Opt<std::string> kResetCode{"code", "Reset code from email"};
constexpr cli::Opt<std::string> kNewPassword{"password", "New password"};

// Compared with std::string::size(), so a letter that takes two bytes in UTF-8 counts as two.
constexpr size_t kMinPasswordBytes = 8;

// A code is no secret: it is read with echo on.
Result<std::string> readCode(const std::string& codeFlag, std::string_view prompt,
                             std::ostream& out, term::LineReader& in) {
    // An empty flag counts as not given, so --code "" leads to the prompt as well.
    if (!codeFlag.empty()) {
        return codeFlag;
    }
    return term::promptLine(out, in, prompt, "read code");
}

// Asks for the e-mail first and the password second, and a failed read ends the command before any
// request. Blank values are refused only in executeSignup, so an e-mail of spaces given as a flag
// is still followed by the password prompt.
Result<> runSignup(cli::Context& ctx) {
    const Services s = services(ctx);
    auto email = readEmail(ctx.flags.get(kEmail), ctx.args, s.out, s.terminal);
    if (!email) {
        return fail(email.error());
    }
    auto password = readPassword(ctx.flags.get(kPassword), "Password: ", s.out, s.terminal);
    if (!password) {
        return fail(password.error());
    }
    return executeSignup(s, *email, *password);
}

Result<> runVerify(cli::Context& ctx) {
    const Services s = services(ctx);
    auto email = readEmail(ctx.flags.get(kEmail), ctx.args, s.out, s.terminal);
    if (!email) {
        return fail(email.error());
    }
    // A code given as a flag skips this prompt, so with both values on the command line nothing is
    // asked.
    auto code =
        readCode(ctx.flags.get(kVerificationCode), "Verification code: ", s.out, s.terminal);
    if (!code) {
        return fail(code.error());
    }
    return executeVerify(s, *email, *code);
}

Result<> runResetPassword(cli::Context& ctx) {
    const Services s = services(ctx);
    auto email = readEmail(ctx.flags.get(kEmail), ctx.args, s.out, s.terminal);
    if (!email) {
        return fail(email.error());
    }
    return executePasswordReset(s, *email);
}

Result<> runResetPasswordConfirm(cli::Context& ctx) {
    const Services s = services(ctx);
    auto email = readEmail(ctx.flags.get(kEmail), ctx.args, s.out, s.terminal);
    if (!email) {
        return fail(email.error());
    }
    auto code = readCode(ctx.flags.get(kResetCode), "Reset code: ", s.out, s.terminal);
    if (!code) {
        return fail(code.error());
    }
    // Read last, so a failure to read the e-mail or the code ends the command before a password is
    // asked for.
    auto password = readPassword(ctx.flags.get(kNewPassword), "New password: ", s.out, s.terminal);
    if (!password) {
        return fail(password.error());
    }
    // The three values are strings and could be swapped unnoticed as plain arguments; the named
    // members prevent that. They are moved because nothing here uses them afterwards.
    return executePasswordResetConfirm(s, PasswordResetConfirmOptions{
                                              .email = std::move(*email),
                                              .code = std::move(*code),
                                              .newPassword = std::move(*password),
                                          });
}

}  // namespace

std::string getEmailFromFlagOrArg(const std::string& emailFlag,
                                  const std::vector<std::string>& args) {
    if (!emailFlag.empty()) {
        return emailFlag;
    }
    // The test for empty must come first, as front() on an empty vector is undefined. Arguments
    // after the first are ignored here.
    return args.empty() ? std::string() : args.front();
}

Result<std::string> readEmail(const std::string& emailFlag, const std::vector<std::string>& args,
                              std::ostream& out, term::LineReader& in) {
    std::string email = getEmailFromFlagOrArg(emailFlag, args);
    // Tests for empty, not blank: an argument of spaces is returned as it is, without a prompt,
    // and requireEmail refuses it later.
    if (!email.empty()) {
        return email;
    }
    return term::promptLine(out, in, "Email: ", "read email");
}

Result<std::string> readPassword(const std::string& passwordFlag, std::string_view prompt,
                                 std::ostream& out, term::LineReader& in) {
    // As with the e-mail, only an empty value leads to the prompt; a password of spaces passes
    // through to the checks in the execute functions.
    if (!passwordFlag.empty()) {
        return passwordFlag;
    }
    return term::promptPassword(out, in, prompt);
}

// Tests only for blankness, not for the form of an address, and changes nothing: blanks around a
// valid address are sent along.
Result<> requireEmail(const std::string& email) {
    if (text::isBlank(email)) {
        return fail("email is required");
    }
    return {};
}

Result<> requirePassword(const std::string& password) {
    if (text::isBlank(password)) {
        return fail("password is required");
    }
    return {};
}

// Called between the reply and the save, so when it fails the saved configuration has not been
// touched.
Result<> requireIssuedKey(const std::string& apiKey) {
    if (text::isBlank(apiKey)) {
        return fail("no API key in the service's reply");
    }
    return {};
}

Result<> saveFreshLogin(const std::string& serverURL, const std::string& apiKey,
                        const std::string& savePath) {
    // Built from nothing rather than from the loaded configuration, so the members not named here
    // take their defaults.
    const config::Config fresh{.ServerURL = serverURL, .APIKey = apiKey};
    if (auto saved = fresh.SaveTo(savePath); !saved) {
        return fail(saved.error().wrap("save config"));
    }
    return {};
}

// Checks nothing itself; call it only after saveFreshLogin has succeeded, or it reports a login
// that was not stored.
void printKeySaved(std::ostream& out, const std::string& savePath) {
    out << "API key saved to " << savePath << "\n";
    out << "\nYou're now logged in. Try 'orvex projects list' to get started.\n";
}

Result<> executeSignup(const Services& s, const std::string& email, const std::string& password) {
    // The first failed check decides the message: with both values blank, only the missing e-mail
    // is reported.
    if (auto ok = requireEmail(email); !ok) {
        return ok;
    }
    if (auto ok = requirePassword(password); !ok) {
        return ok;
    }
    // Made only after the checks, so refused input causes no request.
    auto c = s.client();
    auto r = c.Signup(email, password);
    if (!r) {
        return fail(r.error().wrap("signup"));
    }
    s.out << r->Message << "\n";
    s.out << "\nRun 'orvex verify' with the code to complete registration.\n";
    return {};
}

Result<> executeVerify(const Services& s, const std::string& email, const std::string& code) {
    if (auto ok = requireEmail(email); !ok) {
        return ok;
    }
    if (text::isBlank(code)) {
        return fail("verification code is required");
    }
    auto c = s.client();
    auto r = c.Verify(email, code);
    if (!r) {
        return fail(r.error().wrap("verify"));
    }
    // A missing key is reported as a failed verification, even though the request itself
    // succeeded.
    if (auto issued = requireIssuedKey(r->APIKey); !issued) {
        return fail(issued.error().wrap("verify"));
    }
    // Fetched once, so the path that is printed is the one that was written.
    const std::string savePath = s.configPath();
    // The key is stored with the server URL in effect for this run, so the two stay together for
    // later commands.
    if (auto saved = saveFreshLogin(s.config.ServerURL, r->APIKey, savePath); !saved) {
        return saved;
    }
    // Printed only after the save. If the save fails, the user sees just that error, although the
    // service has already accepted the code.
    s.out << "Verification successful!\n";
    printKeySaved(s.out, savePath);
    return {};
}

Result<> executePasswordReset(const Services& s, const std::string& email) {
    if (auto ok = requireEmail(email); !ok) {
        return ok;
    }
    auto c = s.client();
    // Neither stores a key nor changes the configuration; the reset is finished by the separate
    // confirm command.
    auto r = c.PasswordReset(email);
    if (!r) {
        return fail(r.error().wrap("password reset"));
    }
    s.out << r->Message << "\n";
    s.out << "\nCheck your email for the reset code, then run:\n";
    s.out << "  orvex reset-password-confirm\n";
    return {};
}

Result<> executePasswordResetConfirm(const Services& s,
                                     const PasswordResetConfirmOptions& options) {
    const std::string& email = options.email;
    const std::string& code = options.code;
    const std::string& newPassword = options.newPassword;
    if (auto ok = requireEmail(email); !ok) {
        return ok;
    }
    if (text::isBlank(code)) {
        return fail("reset code is required");
    }
    // Must stay beside the length check, which does not replace it: eight spaces have a size of 8
    // and would pass there, but they are blank and are refused here.
    if (text::isBlank(newPassword)) {
        return fail("new password is required");
    }
    // Counted in bytes of the password as it will be sent, surrounding blanks included.
    if (newPassword.size() < kMinPasswordBytes) {
        return fail("password must be at least 8 characters");
    }
    auto c = s.client();
    auto r = c.PasswordResetConfirm(email, code, newPassword);
    if (!r) {
        return fail(r.error().wrap("password reset confirm"));
    }
    // No key is saved here, which is why the user is sent on to log in.
    s.out << r->Message << "\n";
    s.out << "\nYou can now log in with your new password:\n";
    s.out << "  orvex login\n";
    return {};
}

// The brackets in the usage line mark the e-mail as optional, since it can also come from the flag
// or the prompt.
cli::Command signupCommand() {
    return cli::Command{
        .use = "signup [email]",
        .shortHelp = "Create a new Orvex account",
        .longHelp = kSignupLong,
        .flags = {kEmail, kPassword},
        .run = runSignup,
    };
}

cli::Command verifyCommand() {
    return cli::Command{
        .use = "verify [email]",
        .shortHelp = "Verify your email with the code",
        .longHelp = kVerifyLong,
        .flags = {kEmail, kVerificationCode},
        .run = runVerify,
    };
}

cli::Command resetPasswordCommand() {
    return cli::Command{
        .use = "reset-password [email]",
        .shortHelp = "Reset your password",
        .longHelp = kResetPasswordLong,
        .flags = {kEmail},
        .run = runResetPassword,
    };
}

// Lists all three flags that runResetPasswordConfirm reads; a value left out is prompted for.
cli::Command resetPasswordConfirmCommand() {
    return cli::Command{
        .use = "reset-password-confirm [email]",
        .shortHelp = "Confirm password reset with code",
        .longHelp = kResetPasswordConfirmLong,
        .flags =
            {
                kEmail,
                kResetCode,
                kNewPassword,
            },
        .run = runResetPasswordConfirm,
    };
}

}  // namespace orvex::commands
