#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace orvex::emulator {

struct CommandOutcome {
  std::int64_t exitCode = 0;
  std::string out;
  std::string err;
  std::int64_t durationMs = 0;
};

// Runs a command with /bin/sh -c in a fresh scratch directory that is removed afterwards.
// The whole process group is killed at the time limit or when `stop` becomes true.
CommandOutcome runCommand(const std::string& command, std::int64_t timeoutSeconds, const std::atomic<bool>& stop);

}  // namespace orvex::emulator
