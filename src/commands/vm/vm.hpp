#pragma once

#include <iosfwd>
#include <string>

#include "base/error.hpp"
#include "cli/command.hpp"

// The `vm` group. Each function talks to the service at serverURL with apiKey through a
// client of its own and writes its report to out. VM IDs go to the service as typed.
namespace orvex::commands {

cli::Command vmCommand();

// The VM table and "Total: <service's count> VM(s)", or a hint when there are none.
Result<> executeVMsList(const std::string& serverURL, const std::string& apiKey, std::ostream& out);

// Spawns a VM; an empty blueprint or tier is left to the service.
Result<> executeVMsSpawn(const std::string& serverURL, const std::string& apiKey,
                         const std::string& projectID, const std::string& blueprint,
                         const std::string& tier, std::ostream& out);

Result<> executeVMsDelete(const std::string& serverURL, const std::string& apiKey,
                          const std::string& vmID, std::ostream& out);

Result<> executeVMsFreeze(const std::string& serverURL, const std::string& apiKey,
                          const std::string& vmID, std::ostream& out);

Result<> executeVMsThaw(const std::string& serverURL, const std::string& apiKey,
                        const std::string& vmID, std::ostream& out);

// The VM's details, then the keys of its project; a failed key listing is left out
// without a word, since the details already written stand on their own.
Result<> executeVMsShow(const std::string& serverURL, const std::string& apiKey,
                        const std::string& vmID, std::ostream& out);

}  // namespace orvex::commands
