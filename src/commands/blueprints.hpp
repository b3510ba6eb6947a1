#pragma once

#include <iosfwd>
#include <string>

#include "base/error.hpp"
#include "cli/command.hpp"
#include "commands/services.hpp"

// The public catalogue of blueprints (what a VM runs). No account is needed and no API
// key is ever sent.
namespace orvex::commands {

cli::Command blueprintsCommand();

Result<> executeBlueprintsList(const Services& s);
Result<> executeBlueprintsShow(const Services& s, const std::string& id);

}  // namespace orvex::commands
