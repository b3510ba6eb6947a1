#pragma once

#include <string>

#include "base/error.hpp"
#include "cli/command.hpp"
#include "commands/services.hpp"

// The `vm` group. VM IDs go to the service as typed.
namespace orvex::commands {

cli::Command vmCommand();

// The VM table and "Total: <service's count> VM(s)", or a hint when there are none; with
// `json` the reply's document, written as the table is, once the whole reply is decoded.
Result<> executeVMsList(const Services& s, bool json);

// What `vm spawn` asks for; an empty blueprint or tier is left to the service.
struct VMSpawnOptions {
    std::string projectID;
    std::string blueprint;
    std::string tier;
    bool json = false;  // the reply's document instead of the report
};
Result<> executeVMsSpawn(const Services& s, const VMSpawnOptions& options);

Result<> executeVMsDelete(const Services& s, const std::string& vmID);
// With `json`, the reply's document instead of the report.
Result<> executeVMsFreeze(const Services& s, const std::string& vmID, bool json);
Result<> executeVMsThaw(const Services& s, const std::string& vmID, bool json);

// The VM's details, then the keys of its project; a failed key listing is left out
// without a word, since the details already written stand on their own. With `json`, the
// VM's document alone, and the keys are not asked for.
Result<> executeVMsShow(const Services& s, const std::string& vmID, bool json);

}  // namespace orvex::commands
