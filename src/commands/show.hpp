#pragma once

#include <string>

#include "base/error.hpp"
#include "cli/command.hpp"
#include "commands/services.hpp"

// The top-level shortcut `orvex show`.
namespace orvex::commands {

cli::Command showCommand();

// With a VM ID, exactly `vm show`; without one, the account line, the service's project
// count and the running and frozen VMs, after all three requests have succeeded. With
// `json`, the document of the three replies (ShowOutput) instead.
Result<> executeShow(const Services& s, const std::string& vmID, bool json);

}  // namespace orvex::commands
