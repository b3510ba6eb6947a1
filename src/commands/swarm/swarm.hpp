#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/error.hpp"
#include "cli/command.hpp"
#include "commands/services.hpp"
#include "commands/swarm/wait.hpp"

// The `swarm` group: create, list, show and delete swarms, and run jobs on their VMs.
// Each execute function makes one request (spawn's handler may first ask which project
// is meant), and with a wait then follows what it started (wait.hpp). With --json the one
// document written is the last thing seen: the reply, or with a wait what it ended on.
namespace orvex::commands {

cli::Command swarmCommand();

// The values of `swarm spawn` after the project.
struct SwarmSpawnValues {
    std::int64_t count = 1;
    std::string blueprint;
    std::string name;
    std::string flavor = "standard";
    std::optional<WaitLimit> wait;  // until the swarm is no longer pending
    bool json = false;  // the reply as JSON; with the wait only the swarm once it is active
};

// The values of `swarm run`; privateKey is the key file's content, sent as it is.
struct SwarmRunValues {
    std::string command;
    std::int64_t timeoutSeconds = 300;
    bool parallel = true;
    std::string privateKey;
    std::optional<WaitLimit> wait;  // until the job has ended
    bool results = false;           // with the wait: the results at the end, not the status
    bool json = false;  // the reply as JSON; with the wait only the job's view after its end
};

// The values of `swarm scatter`: a template with $INPUT, one input per VM.
struct SwarmScatterValues {
    std::string command;
    std::vector<std::string> inputs;
    std::int64_t timeoutSeconds = 600;
    std::string privateKey;
    std::optional<WaitLimit> wait;  // until the job has ended
    bool results = false;           // with the wait: the results at the end, not the status
    bool json = false;  // the reply as JSON; with the wait only the job's view after its end
};

// What `swarm job` prints of a job: its status, or with results its results; as JSON.
struct SwarmJobView {
    bool results = false;
    bool json = false;
};

Result<> executeSwarmSpawn(const Services& s, const std::string& projectID,
                           const SwarmSpawnValues& values);
Result<> executeSwarmDestroy(const Services& s, const std::string& swarmID, bool destroyVMs,
                             bool json);
Result<> executeSwarmList(const Services& s, const std::string& status, bool json);
Result<> executeSwarmShow(const Services& s, const std::string& swarmID, bool json);

Result<> executeSwarmRun(const Services& s, const std::string& swarmID,
                         const SwarmRunValues& values);
Result<> executeSwarmScatter(const Services& s, const std::string& swarmID,
                             const SwarmScatterValues& values);
Result<> executeSwarmJobStatus(const Services& s, const std::string& jobID, bool json);
Result<> executeSwarmJobResults(const Services& s, const std::string& jobID, bool json);
// The job followed to its end, then the view of it from after the end.
Result<> executeSwarmJobWait(const Services& s, const std::string& jobID, const SwarmJobView& view,
                             WaitLimit limit);

// The private key file at path, byte for byte; the path is taken literally (no ~). Only
// a regular file of at most 1 MiB is read (readSmallFile). Errors name the
// path, never the content: "read <path>: open <path>: ...".
Result<std::string> loadSSHKeyFile(const std::string& path);

}  // namespace orvex::commands
