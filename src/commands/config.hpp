#pragma once

#include <iosfwd>
#include <string>

#include "base/error.hpp"
#include "cli/command.hpp"
#include "config/config.hpp"

// The `config` group: look at the configuration in effect, set the default SSH identity.
namespace orvex::commands {

cli::Command configCommand();

// Server URL, masked API key and SSH identity, one labelled line each.
Result<> executeConfigShow(const config::Config& cfg, std::ostream& out);

// Sets ssh.identity (the only settable key) to value with a leading "~/" expanded,
// after checking that something exists there, and saves the whole of cfg to savePath.
Result<> executeConfigSet(config::Config& cfg, const std::string& key, const std::string& value,
                          const std::string& savePath, std::ostream& out);

// Prints server_url or ssh.identity.
Result<> executeConfigGet(const config::Config& cfg, const std::string& key, std::ostream& out);

// The API key as `config show` prints it: first 4, "...", last 4; a key of 8 bytes or
// fewer is all stars, always 8 of them, so not even its length shows.
std::string maskAPIKey(const std::string& key);

}  // namespace orvex::commands
