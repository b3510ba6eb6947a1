#pragma once

#include <iosfwd>
#include <string>

#include "base/error.hpp"

// The top-level shortcuts `orvex show` and `orvex list`.
namespace orvex::commands {

// With a VM ID, exactly `vm show`; without one, the account line, the service's project
// count and the running and frozen VMs, after all three requests have succeeded.
Result<> executeShow(const std::string& serverURL, const std::string& apiKey,
                     const std::string& vmID, std::ostream& out);

// Exactly `vm list`.
Result<> executeList(const std::string& serverURL, const std::string& apiKey, std::ostream& out);

}  // namespace orvex::commands
