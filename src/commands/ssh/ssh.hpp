#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "cli/command.hpp"
#include "commands/services.hpp"
#include "config/config.hpp"

// `orvex ssh`: find a VM by (a leading part of) its ID, choose an identity and hand the
// process over to the system's ssh.
namespace orvex::commands {

cli::Command sshCommand();

// The words of an ssh line split into the VM ID and everything meant for ssh itself.
struct SSHArgs {
    std::string vmID;                      // empty when no word qualifies
    std::vector<std::string> passThrough;  // the other words, in their order
};

// The VM ID is the first word that does not begin with "-" and looksLikeVMID; option
// values are not recognised as such, so an ID-shaped value before the ID wins.
SSHArgs extractVMID(const std::vector<std::string>& args);

// At least 4 bytes, each a hex digit (either case) or "-".
bool looksLikeVMID(std::string_view token);

// Where ssh connects and which project's keys may fit.
struct SSHTarget {
    std::string ipv6;
    std::string projectID;
};

// The one VM whose ID begins with vmID; it must be running and have an address that is
// an IPv6 literal.
Result<SSHTarget> resolveVMForSSH(const Services& s, const std::string& vmID);

// Whether the words already name an identity: "-i", or "-o" followed by "IdentityFile...".
bool hasIdentityFlag(const std::vector<std::string>& args);

// The stored private key of the first unrevoked key of the project that has a mapping
// in the configuration and still exists on disk; "" when there is none or the keys
// cannot be listed.
std::string findIdentityForProject(const Services& s, const std::string& projectID);

// "ssh", "ubuntu@<ipv6>", then args.
std::vector<std::string> buildSSHArgs(const std::string& ipv6,
                                      const std::vector<std::string>& args);

// The first executable regular file called name in the directories of PATH (the
// system's default search path when PATH is unset; an empty entry is the working
// directory), or "" when there is none.
std::string findInPath(const std::string& name);

// Announces the connection on err and replaces the process with ssh. Returns only when
// that fails: ssh is not on PATH, or the system refused to run it (the error is then
// the system's text alone, such as "exec format error").
Result<> execSSH(const std::string& ipv6, const std::vector<std::string>& args, std::ostream& out,
                 std::ostream& err);

}  // namespace orvex::commands
