#pragma once

#include <chrono>
#include <string>

#include "base/error.hpp"
#include "client/client.hpp"
#include "commands/services.hpp"

// Following a job or a new swarm until it ends: a check at once, then at intervals that
// grow from 1 s to 5 s, one request at a time. Progress goes to standard error only.
namespace orvex::commands {

// The exit statuses of a wait's outcomes other than success and error.
inline constexpr int kExitJobFailed = 2;
inline constexpr int kExitWaitTimedOut = 124;
inline constexpr int kExitInterrupted = 130;

// How long a wait may last; zero: as long as it takes.
struct WaitLimit {
    std::chrono::nanoseconds timeout{0};
};

// The time a wait goes by: the steady clock and real pauses for the program, a clock of
// its own for a test that follows a wait of minutes in no time.
class WaitClock {
public:
    virtual ~WaitClock() = default;
    virtual std::chrono::steady_clock::time_point now() = 0;
    virtual void sleepFor(std::chrono::steady_clock::duration span) = 0;
};

WaitClock& steadyWaitClock();

// Polls the job's status until completed + failed reaches its VM count or its status is
// neither pending nor running; the status seen last, which is the job after its end. A
// request that fails on the way to the service, or with 429, 502, 503 or 504, is tried
// again until such failures have lasted 60 s in a row; any other failure ends the wait
// with the request's own message. Past the limit the error has status 124, on Ctrl-C
// 130 (nothing is sent after it); both say the job keeps running.
Result<client::JobStatusResponse> waitForJob(const Services& s, const std::string& jobID,
                                             WaitLimit limit, WaitClock& clock = steadyWaitClock());

// Polls the swarm until its status is no longer pending; the swarm as seen then.
Result<client::SwarmResponse> waitForSwarm(const Services& s, const std::string& swarmID,
                                           WaitLimit limit, WaitClock& clock = steadyWaitClock());

// The status a job's final report ends the program with: 2 with failed VMs, as an
// error with nothing to print, else success.
Result<> jobOutcome(const client::JobStatusResponse& job);

}  // namespace orvex::commands
