#pragma once

#include <iosfwd>
#include <string>

#include "base/error.hpp"
#include "cli/command.hpp"
#include "commands/services.hpp"

// The account's API keys. None of these changes the configuration file.
namespace orvex::commands {

cli::Command keysCommand();

// ID, name, prefix and creation time (with the expiry when there is one) per key; with
// json the reply as its JSON document.
Result<> executeKeysList(const Services& s, bool json);

// Creates a key and prints its full secret, the only time it is ever shown; with json in
// the reply's JSON document.
Result<> executeKeysCreate(const Services& s, const std::string& name, bool json);

Result<> executeKeysRevoke(const Services& s, const std::string& keyID);

}  // namespace orvex::commands
