#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "cli/command.hpp"
#include "commands/services.hpp"
#include "term/line_reader.hpp"

// Signup, verification and password reset, and the e-mail input the account commands
// share. None of them needs or sends a stored API key.
namespace orvex::commands {

cli::Command signupCommand();
cli::Command verifyCommand();
cli::Command resetPasswordCommand();
cli::Command resetPasswordConfirmCommand();

// The --email value when non-empty, else the first argument, else "", all untrimmed.
std::string getEmailFromFlagOrArg(const std::string& emailFlag,
                                  const std::vector<std::string>& args);

// getEmailFromFlagOrArg, or when that is empty the answer to "Email: ".
Result<std::string> readEmail(const std::string& emailFlag, const std::vector<std::string>& args,
                              std::ostream& out, term::LineReader& in);

// The --password value when non-empty, else the answer to the hidden prompt.
Result<std::string> readPassword(const std::string& passwordFlag, std::string_view prompt,
                                 std::ostream& out, term::LineReader& in);

// A blank e-mail address or password is refused before the service is asked.
Result<> requireEmail(const std::string& email);
Result<> requirePassword(const std::string& password);

// The key a login or verification issued. A success reply without one (an empty
// object, or a redirect that turned the POST into a GET) is an error: saving it would
// log the user out and drop their SSH settings.
Result<> requireIssuedKey(const std::string& apiKey);

// Writes the two-field configuration of a fresh login: SSH settings of an earlier login
// do not carry over.
Result<> saveFreshLogin(const std::string& serverURL, const std::string& apiKey,
                        const std::string& savePath);

// What verify and the e-mail login print after their first line, once the key is saved.
void printKeySaved(std::ostream& out, const std::string& savePath);

// Creates the account; the service e-mails a verification code.
Result<> executeSignup(const Services& s, const std::string& email, const std::string& password);

// Confirms the account with the code and stores the issued key as a fresh configuration
// (server URL and key only) at the configuration's path.
Result<> executeVerify(const Services& s, const std::string& email, const std::string& code);

// Asks the service to e-mail a reset code.
Result<> executePasswordReset(const Services& s, const std::string& email);

// What `reset-password-confirm` sends.
struct PasswordResetConfirmOptions {
    std::string email;
    std::string code;
    std::string newPassword;
};

// Sets the new password (at least 8 bytes as sent) with the reset code.
Result<> executePasswordResetConfirm(const Services& s, const PasswordResetConfirmOptions& options);

}  // namespace orvex::commands
