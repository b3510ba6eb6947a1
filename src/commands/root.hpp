#pragma once

#include <string>
#include <vector>

#include "cli/command.hpp"
#include "commands/session.hpp"

// The command tree, one builder per command group; each lives in the file of its group.
namespace orvex::commands {

// The whole tree: the root with every group and the shell's own commands. The caller
// links it (cli::link) where it will stay.
cli::Command rootCommand();

// The tree a command line needs: the root with only the group the line names, or the
// whole tree when it names none (the root itself, help, completion, a mistyped name).
// Linked the same way as the whole tree.
cli::Command rootCommandFor(const std::vector<std::string>& args);

cli::Command versionCommand();                 // root.cpp
cli::Command configCommand();                  // config.cpp
cli::Command signupCommand();                  // auth.cpp
cli::Command verifyCommand();                  // auth.cpp
cli::Command resetPasswordCommand();           // auth.cpp
cli::Command resetPasswordConfirmCommand();    // auth.cpp
cli::Command loginCommand();                   // login.cpp
cli::Command logoutCommand();                  // logout.cpp
cli::Command keysCommand();                    // keys.cpp
cli::Command projectsCommand();                // projects.cpp
cli::Command projectCommand();                 // projects.cpp
cli::Command vmCommand();                      // vms.cpp
cli::Command listCommand();                    // list.cpp
cli::Command showCommand();                    // show.cpp
cli::Command sshCommand();                     // ssh.cpp
cli::Command sshConfigCommand();               // ssh_config.cpp
cli::Command sshKeyCommand();                  // ssh_keys.cpp
cli::Command swarmCommand();                   // swarm.cpp
cli::Command blueprintsCommand();              // blueprints.cpp
cli::Command tiersCommand();                   // tiers.cpp
cli::Command balanceCommand();                 // balance.cpp
cli::Command usageCommand();                   // usage.cpp

// The handler of a command whose behaviour is not built yet: a clear error.
Result<> notBuiltYet(cli::Context& ctx);

// The first step of every handler that needs an account.
Result<> requireLogin(const cli::Context& ctx);

}  // namespace orvex::commands
