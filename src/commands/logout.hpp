#pragma once

#include <iosfwd>
#include <string>

#include "base/error.hpp"
#include "cli/command.hpp"

namespace orvex::commands {

cli::Command logoutCommand();

// Reads the file at savePath again and, when it holds a key, writes it back with the
// key cleared and everything else kept. Sends nothing to the service.
Result<> executeLogout(const std::string& savePath, std::ostream& out);

}  // namespace orvex::commands
