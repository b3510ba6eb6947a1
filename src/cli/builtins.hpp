#pragma once

#include "cli/command.hpp"

namespace orvex::cli {

// Adds the shell's own commands to the root: help, completion (bash, zsh, fish,
// powershell) and the hidden __complete that the completion scripts call.
void addBuiltins(Command& root);

}  // namespace orvex::cli
