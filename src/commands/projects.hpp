#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "base/error.hpp"
#include "cli/command.hpp"

// Projects, taken by ID only.
namespace orvex::commands {

cli::Command projectsCommand();
cli::Command projectCommand();

// ID, name and VM limit per project, then the service's count.
Result<> executeProjectsList(const std::string& serverURL, const std::string& apiKey,
                             std::ostream& out);

// A quota of 0 or less leaves the limit to the service's default.
Result<> executeProjectsCreate(const std::string& serverURL, const std::string& apiKey,
                               const std::string& name, int64_t quota, std::ostream& out);

Result<> executeProjectsDelete(const std::string& serverURL, const std::string& apiKey,
                               const std::string& projectID, std::ostream& out);

}  // namespace orvex::commands
