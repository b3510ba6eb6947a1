#pragma once

#include <iosfwd>
#include <string>

#include "base/error.hpp"
#include "cli/command.hpp"

// The account's API keys. None of these changes the configuration file.
namespace orvex::commands {

cli::Command keysCommand();

// ID, name, prefix and creation time (with the expiry when there is one) per key.
Result<> executeKeysList(const std::string& serverURL, const std::string& apiKey,
                         std::ostream& out);

// Creates a key and prints its full secret, the only time it is ever shown.
Result<> executeKeysCreate(const std::string& serverURL, const std::string& apiKey,
                           const std::string& name, std::ostream& out);

Result<> executeKeysRevoke(const std::string& serverURL, const std::string& apiKey,
                           const std::string& keyID, std::ostream& out);

}  // namespace orvex::commands
