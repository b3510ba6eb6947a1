#pragma once

#include <iosfwd>
#include <string>

#include "base/error.hpp"
#include "cli/command.hpp"
#include "commands/services.hpp"

// The public catalogue of tiers (how large a VM is). No account is needed and no API key
// is ever sent.
namespace orvex::commands {

cli::Command tiersCommand();

// With json, the reply as its JSON document in place of the report.
Result<> executeTiersList(const Services& s, bool json);
Result<> executeTiersShow(const Services& s, const std::string& id, bool json);

}  // namespace orvex::commands
