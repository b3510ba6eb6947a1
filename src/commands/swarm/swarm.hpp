#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "base/error.hpp"
#include "cli/command.hpp"

// The `swarm` group: create, list, show and delete swarms, and run jobs on their VMs.
// Each execute function builds its own client from serverURL and apiKey and makes one
// request (spawn may first ask which project is meant).
namespace orvex::commands {

cli::Command swarmCommand();

// The values of `swarm spawn` after the project.
struct SwarmSpawnValues {
    std::int64_t count = 1;
    std::string blueprint;
    std::string name;
    std::string flavor = "standard";
};

// The values of `swarm run`; privateKey is the key file's content, sent as it is.
struct SwarmRunValues {
    std::string command;
    std::int64_t timeoutSeconds = 300;
    bool parallel = true;
    std::string privateKey;
};

// The values of `swarm scatter`: a template with $INPUT, one input per VM.
struct SwarmScatterValues {
    std::string command;
    std::vector<std::string> inputs;
    std::int64_t timeoutSeconds = 600;
    std::string privateKey;
};

Result<> executeSwarmSpawn(const std::string& serverURL, const std::string& apiKey,
                           const std::string& projectID, std::ostream& out,
                           const SwarmSpawnValues& values);
Result<> executeSwarmDestroy(const std::string& serverURL, const std::string& apiKey,
                             const std::string& swarmID, bool destroyVMs, std::ostream& out);
Result<> executeSwarmList(const std::string& serverURL, const std::string& apiKey,
                          const std::string& status, bool json, std::ostream& out);
Result<> executeSwarmShow(const std::string& serverURL, const std::string& apiKey,
                          const std::string& swarmID, bool json, std::ostream& out);

Result<> executeSwarmRun(const std::string& serverURL, const std::string& apiKey,
                         const std::string& swarmID, std::ostream& out,
                         const SwarmRunValues& values);
Result<> executeSwarmScatter(const std::string& serverURL, const std::string& apiKey,
                             const std::string& swarmID, std::ostream& out,
                             const SwarmScatterValues& values);
Result<> executeSwarmJobStatus(const std::string& serverURL, const std::string& apiKey,
                               const std::string& jobID, bool json, std::ostream& out);
Result<> executeSwarmJobResults(const std::string& serverURL, const std::string& apiKey,
                                const std::string& jobID, bool json, std::ostream& out);

// The private key file at path, byte for byte; the path is taken literally (no ~). Only
// a regular file of at most 1 MiB is read (readSmallFile). Errors name the
// path, never the content: "read <path>: open <path>: ...".
Result<std::string> loadSSHKeyFile(const std::string& path);

}  // namespace orvex::commands
