#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "base/error.hpp"

namespace orvex::commands {

// Turns nothing, a project ID or a project name into the project ID a command acts on.
// Only the first element of selector is looked at. With several projects and no
// choice, the projects are listed on err before the error is returned.
Result<std::string> resolveProjectID(const std::string& serverURL, const std::string& apiKey,
                                     const std::vector<std::string>& selector, std::ostream& err);

// Looks one non-empty value up: an 8-4-4-4-12 shaped value is taken as an ID as it
// is; anything else is matched against each project's name, then its ID.
Result<std::string> resolveProjectByIDOrName(const std::string& serverURL,
                                             const std::string& apiKey, const std::string& value);

}  // namespace orvex::commands
