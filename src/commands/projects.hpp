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

// ID, name and VM limit per project, then the service's count; with json the reply as
// its JSON document.
Result<> executeProjectsList(const Services& s, bool json);

// A quota of 0 or less leaves the limit to the service's default. With json the new
// project is written as its JSON document.
Result<> executeProjectsCreate(const Services& s, const std::string& name, int64_t quota,
                               bool json);

Result<> executeProjectsDelete(const Services& s, const std::string& projectID);

}  // namespace orvex::commands
