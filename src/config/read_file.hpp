#pragma once

#include <optional>
#include <string>

#include "base/error.hpp"

namespace orvex::config {

// The whole content of a file, or nothing when no file exists at path.
// Errors: "open <path>: ...", "read <path>: ...".
Result<std::optional<std::string>> readWholeFile(const std::string& path);

}  // namespace orvex::config
