#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "base/error.hpp"

namespace orvex {

// The most a key file, a key piped to standard input or the configuration file may
// hold: far above any real one, and a bound on what a device such as /dev/zero can make
// us hold.
inline constexpr size_t kSmallFileLimit = size_t{1} << 20;

// The whole content of a file, or nothing when no file exists at path; at most
// kSmallFileLimit bytes. Whatever can be read is: a pipe (`--config <(...)`) too.
// Errors: "open <path>: ...", "read <path>: ...", "<path> is larger than 1 MiB".
Result<std::optional<std::string>> readWholeFile(const std::string& path);

// The content of the regular file at path, at most kSmallFileLimit bytes. It is opened
// without waiting, so a FIFO or a device in its place is refused, never waited on.
// Errors: "open <path>: ...", "<path> is not a regular file", "<path> is larger than
// 1 MiB" (also when it grows past that while being read), "read <path>: ...".
Result<std::string> readSmallFile(const std::string& path);

// What fd delivers up to its end, at most kSmallFileLimit bytes. Errors: "input is
// larger than 1 MiB", or the system's message of a failed read.
Result<std::string> readSmallInput(int fd);

}  // namespace orvex
