#pragma once

#include <string>

#include "base/error.hpp"
#include "cli/command.hpp"
#include "commands/services.hpp"

// Logging in, with a key the user already has or with e-mail and password.
namespace orvex::commands {

cli::Command loginCommand();

// Tries the key against the service (GetMe) and stores it, untrimmed, as a fresh
// configuration (server URL and key only) at the configuration's path. A key the
// service does not know (401) is "invalid API key".
Result<> executeAPIKeyLogin(const Services& s, const std::string& apiKey);

// Logs in with e-mail and password, which makes the service issue a new key, and stores
// that key as a fresh configuration at the configuration's path.
Result<> executeEmailPasswordLogin(const Services& s, const std::string& email,
                                   const std::string& password);

}  // namespace orvex::commands
