#pragma once

#include <string>

#include "base/error.hpp"
#include "cli/command.hpp"
#include "commands/services.hpp"

// The `config` group: look at the configuration in effect, set the default SSH identity.
namespace orvex::commands {

cli::Command configCommand();

// Server URL, masked API key and SSH identity, one labelled line each.
Result<> executeConfigShow(const Services& s);

// Sets ssh.identity (the only settable key) to value with a leading "~/" expanded,
// after checking that something exists there, and writes the whole configuration in use
// back.
Result<> executeConfigSet(const Services& s, const std::string& key, const std::string& value);

// Prints server_url or ssh.identity.
Result<> executeConfigGet(const Services& s, const std::string& key);

// The API key as `config show` prints it: first 4, "...", last 4; a key of 8 bytes or
// fewer is all stars, always 8 of them, so not even its length shows.
std::string maskAPIKey(const std::string& key);

}  // namespace orvex::commands
