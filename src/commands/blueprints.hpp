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

// With json, the reply as its JSON document in place of the report.
Result<> executeBlueprintsList(const Services& s, bool json);
Result<> executeBlueprintsShow(const Services& s, const std::string& id, bool json);

}  // namespace orvex::commands
