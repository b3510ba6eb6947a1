#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "base/error.hpp"
#include "cli/command.hpp"
#include "commands/services.hpp"

// Projects, taken by ID only.
namespace orvex::commands {

cli::Command projectsCommand();
cli::Command projectCommand();

// ID, name and VM limit per project, then the service's count.
Result<> executeProjectsList(const Services& s);

// A quota of 0 or less leaves the limit to the service's default.
Result<> executeProjectsCreate(const Services& s, const std::string& name, int64_t quota);

Result<> executeProjectsDelete(const Services& s, const std::string& projectID);

}  // namespace orvex::commands
