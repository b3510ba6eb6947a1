#pragma once

#include <iosfwd>
#include <string>

#include "base/error.hpp"
#include "cli/command.hpp"

// The public catalogue of tiers (how large a VM is). No account is needed and no API key
// is ever sent.
namespace orvex::commands {

cli::Command tiersCommand();

Result<> executeTiersList(const std::string& serverURL, std::ostream& out);
Result<> executeTiersShow(const std::string& serverURL, const std::string& id, std::ostream& out);

}  // namespace orvex::commands
