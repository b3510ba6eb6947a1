#pragma once

#include <string>
#include <vector>

#include "base/error.hpp"
#include "commands/services.hpp"

namespace orvex::commands {

// Turns nothing, a project ID or a project name into the project ID a command acts on.
// Only the first element of selector is looked at. With several projects and no
// choice, the projects are listed on the error stream before the error is returned.
Result<std::string> resolveProjectID(const Services& s, const std::vector<std::string>& selector);

// Looks one non-empty value up: an 8-4-4-4-12 shaped value is taken as an ID as it
// is; anything else is matched against each project's name, then its ID.
Result<std::string> resolveProjectByIDOrName(const Services& s, const std::string& value);

}  // namespace orvex::commands
