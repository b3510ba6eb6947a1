#include "commands/commands.hpp"

namespace orvex::commands {

namespace {

// The text and the usage string below both promise that ssh arguments may stand on either side of
// the VM ID, so a change to one needs the same change in the other.
const char* const kSSHLong =
    "Connect to a VM via SSH using its IPv6 address.\n"
    "\n"
    "The VM must be in 'running' state. SSH arguments can go before or after the VM ID.\n"
    "User is always 'ubuntu'. Configure default identity with 'orvex config set ssh.identity <path>'.\n"
    "\n"
    "Examples:\n"
    "  orvex ssh 019bd895                              # uses default/configured key\n"
    "  orvex ssh 019bd895 -v                           # verbose ssh\n"
    "  orvex ssh -i ~/.ssh/mykey 019bd895              # specify identity file\n"
    "  orvex ssh 019bd895 -L 8080:localhost:8080       # port forwarding";

}  // namespace

// Describes the `ssh` command to the shell. With flag parsing off, words such as -v or -L are left
// for ssh, and at least one word has to be given.
cli::Command sshCommand() {
    return cli::Command{
        .use = "ssh [ssh-args...] <vm-id> [ssh-args...]",
        .shortHelp = "SSH into a VM",
        .longHelp = kSSHLong,
        .args = cli::ArgRule::atLeast(1),
        .run = notBuiltYet,
        // Every word, options included, belongs to ssh itself; the handler sorts them out.
        .disableFlagParsing = true,
    };
}

}  // namespace orvex::commands
