#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace orvex::emulator {

// How long a simulated task takes, in milliseconds, for a usual time of `usualMs`: about
// three tasks in four take from one to two times as long, the others from two to eight
// times, as some VMs of a real swarm are slower or have more to do. The same job, VM and
// task always take the same time, so a run can be told again; 0 when `usualMs` is 0.
std::int64_t simulatedTaskMs(std::int64_t usualMs, const std::string& jobId,
                             const std::string& vmId, std::size_t task);

}  // namespace orvex::emulator
