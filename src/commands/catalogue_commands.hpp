#pragma once

#include <iosfwd>
#include <string>

#include "base/error.hpp"

// The public catalogue: blueprints (what a VM runs) and tiers (how large it is). No
// account is needed and no API key is ever sent.
namespace orvex::commands {

Result<> executeBlueprintsList(const std::string& serverURL, std::ostream& out);
Result<> executeBlueprintsShow(const std::string& serverURL, const std::string& id,
                               std::ostream& out);
Result<> executeTiersList(const std::string& serverURL, std::ostream& out);
Result<> executeTiersShow(const std::string& serverURL, const std::string& id, std::ostream& out);

}  // namespace orvex::commands
