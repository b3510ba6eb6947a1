#include <ostream>

#include "commands/completers.hpp"
#include "commands/session.hpp"
#include "commands/ssh/ssh.hpp"

namespace orvex::commands {

namespace {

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

// In front of the words for ssh: the identity the user named, else the one mapped to a
// key of the VM's project, else the configured default, else none (ssh's own choice).
std::vector<std::string> withIdentity(const Services& s, const std::string& projectID,
                                      std::vector<std::string> args) {
    if (hasIdentityFlag(args)) {
        return args;
    }
    std::string identity = findIdentityForProject(s, projectID);
    if (identity.empty()) {
        identity = s.config.SSHIdentity;
    }
    if (!identity.empty()) {
        args.insert(args.begin(), {"-i", identity});
    }
    return args;
}

// Flag parsing is off, so ctx.args holds every word of the line but "ssh" itself.
Result<> runSSH(cli::Context& ctx) {
    const Services s = services(ctx);
    SSHArgs split = extractVMID(ctx.args);
    if (split.vmID.empty()) {
        return fail("no VM ID found in arguments");
    }
    auto target = resolveVMForSSH(s, split.vmID);
    if (!target) {
        return fail(target.error());
    }
    const auto args = withIdentity(s, target->projectID, std::move(split.passThrough));
    return execSSH(target->ipv6, args, s.out, s.err);
}

}  // namespace

cli::Command sshCommand() {
    return cli::Command{
        .use = "ssh [ssh-args...] <vm-id> [ssh-args...]",
        .shortHelp = "SSH into a VM",
        .longHelp = kSSHLong,
        .args = cli::ArgRule::atLeast(1),
        .needsAccount = true,
        .run = runSSH,
        // Every word, options included, belongs to ssh itself; the handler sorts them out.
        .passesFlagsThrough = true,
        .completeArgs = completeSSHTarget,
    };
}

}  // namespace orvex::commands
