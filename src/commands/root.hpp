#pragma once

#include <string>
#include <vector>

#include "cli/command.hpp"
#include "commands/session.hpp"

// The command tree: the root and its table of groups.
namespace orvex::commands {

// The whole tree: the root with every group and the shell's own commands. The caller
// links it (cli::link) where it will stay.
cli::Command rootCommand();

// The tree a command line needs: the root with only the group the line names, or the
// whole tree when it names none (the root itself, help, completion, a mistyped name).
// Linked the same way as the whole tree.
cli::Command rootCommandFor(const std::vector<std::string>& args);

// The handler of a command whose behaviour is not built yet: a clear error.
Result<> notBuiltYet(cli::Context& ctx);

// The first step of every handler that needs an account.
Result<> requireLogin(const cli::Context& ctx);

}  // namespace orvex::commands
