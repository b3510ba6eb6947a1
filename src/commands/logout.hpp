#pragma once

#include "base/error.hpp"
#include "cli/command.hpp"
#include "commands/services.hpp"

namespace orvex::commands {

cli::Command logoutCommand();

// Reads the configuration file again and, when it holds a key, writes it back with the
// key cleared and everything else kept. Sends nothing to the service.
Result<> executeLogout(const Services& s);

}  // namespace orvex::commands
