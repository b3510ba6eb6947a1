#pragma once

#include <iosfwd>
#include <string>

#include "base/error.hpp"
#include "cli/command.hpp"

// The top-level shortcut `orvex list`.
namespace orvex::commands {

cli::Command listCommand();

// Exactly `vm list`.
Result<> executeList(const std::string& serverURL, const std::string& apiKey, std::ostream& out);

}  // namespace orvex::commands
