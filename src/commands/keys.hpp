#pragma once

#include <iosfwd>
#include <string>

#include "base/error.hpp"
#include "cli/command.hpp"
#include "commands/services.hpp"

// The account's API keys. None of these changes the configuration file.
namespace orvex::commands {

cli::Command keysCommand();

// ID, name, prefix and creation time (with the expiry when there is one) per key.
Result<> executeKeysList(const Services& s);

// Creates a key and prints its full secret, the only time it is ever shown.
Result<> executeKeysCreate(const Services& s, const std::string& name);

Result<> executeKeysRevoke(const Services& s, const std::string& keyID);

}  // namespace orvex::commands
