#pragma once

#include "base/error.hpp"
#include "cli/command.hpp"
#include "commands/services.hpp"

// The top-level shortcut `orvex list`.
namespace orvex::commands {

cli::Command listCommand();

// Exactly `vm list`.
Result<> executeList(const Services& s, bool json);

}  // namespace orvex::commands
