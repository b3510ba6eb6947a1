#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace orvex::emulator {

// What a task keeps of each of its output streams.
inline constexpr std::size_t kMaxStreamBytes = 1 << 20;

struct CommandOutcome {
    std::int64_t exitCode = 0;
    std::string out;
    std::string err;
    std::int64_t durationMs = 0;
};

// Runs a command with /bin/sh -c in a fresh scratch directory that is removed afterwards.
// The whole process group is killed at the time limit (exit code 124) or when `stop` becomes
// true (exit code 255, "job interrupted" in the standard error). With an
// input, the command finds it in the environment variable INPUT, so that the shell expands
// $INPUT as a value and never reads the input as code; without one, INPUT is not set.
CommandOutcome runCommand(const std::string& command, std::int64_t timeoutSeconds,
                          const std::atomic<bool>& stop,
                          const std::optional<std::string>& input = std::nullopt);

}  // namespace orvex::emulator
