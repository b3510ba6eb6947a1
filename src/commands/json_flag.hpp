#pragma once

#include "cli/flag.hpp"

namespace orvex::commands {

// The option of every command that can write what the service returned as one JSON
// document instead of its report (print_json.hpp).
inline constexpr cli::Opt<bool> kJSON{"json", "Output as JSON"};

}  // namespace orvex::commands
