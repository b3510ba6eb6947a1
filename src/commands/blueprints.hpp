#pragma once

#include <iosfwd>
#include <string>

#include "base/error.hpp"
#include "cli/command.hpp"

// The public catalogue of blueprints (what a VM runs). No account is needed and no API
// key is ever sent.
namespace orvex::commands {

cli::Command blueprintsCommand();

Result<> executeBlueprintsList(const std::string& serverURL, std::ostream& out);
Result<> executeBlueprintsShow(const std::string& serverURL, const std::string& id,
                               std::ostream& out);

}  // namespace orvex::commands
