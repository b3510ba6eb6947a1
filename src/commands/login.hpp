#pragma once

#include <iosfwd>
#include <string>

#include "base/error.hpp"
#include "cli/command.hpp"

// Logging in, with a key the user already has or with e-mail and password.
namespace orvex::commands {

cli::Command loginCommand();

// Tries the key against the service (GetMe) and stores it, untrimmed, as a fresh
// configuration (server URL and key only) at savePath. A key the service does not know
// (401) is "invalid API key".
Result<> executeAPIKeyLogin(const std::string& serverURL, const std::string& apiKey,
                            const std::string& savePath, std::ostream& out);

// Logs in with e-mail and password, which makes the service issue a new key, and stores
// that key as a fresh configuration at savePath.
Result<> executeEmailPasswordLogin(const std::string& serverURL, const std::string& email,
                                   const std::string& password, const std::string& savePath,
                                   std::ostream& out);

}  // namespace orvex::commands
