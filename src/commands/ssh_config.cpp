/*
 * Describes the ssh-config command to the command line parser: its usage line, its help texts and
 * notBuiltYet as the handler that runs when it is called.
 */
#include "commands/commands.hpp"

namespace orvex::commands {

namespace {

const char* const kSSHConfigLong =
    "Generate SSH config entries for all your VMs.\n"
    "\n"
    "The output can be appended to your ~/.ssh/config file to enable easy SSH access\n"
    "to your Orvex VMs using friendly host aliases.\n"
    "\n"
    "Examples:\n"
    "  orvex ssh-config                    # Print config to stdout\n"
    "  orvex ssh-config >> ~/.ssh/config   # Append to SSH config\n"
    "\n"
    "  # Then connect using:\n"
    "  ssh orvex-vm-abc123";

}  // namespace

// No argument rule, flags or account requirement are set, so those members keep the defaults of
// cli::Command.
cli::Command sshConfigCommand() {
    return cli::Command{
        .use = "ssh-config",
        .shortHelp = "Generate SSH config for your VMs",
        .longHelp = kSSHConfigLong,
        .run = notBuiltYet,
    };
}

}  // namespace orvex::commands
