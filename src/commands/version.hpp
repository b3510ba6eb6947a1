#pragma once

#include "cli/command.hpp"

namespace orvex::commands {

// `orvex version`: the version this program was built as.
cli::Command versionCommand();

}  // namespace orvex::commands
