#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "cli/command.hpp"
#include "client/records/projects.hpp"
#include "commands/services.hpp"

// `orvex ssh-config`: SSH client configuration for every VM of the account.
namespace orvex::commands {

cli::Command sshConfigCommand();

// A Host block per VM with an address, a comment line for every other VM. Text from the
// service becomes configuration only as an IPv6 literal and an alias of letters, digits
// and "-": any other VM gets a comment instead of a block.
Result<> executeSSHConfig(const Services& s);

// The text for a listing: the header and a block or a comment line per VM, or the one
// line that says there are none.
void printSSHConfig(const std::vector<client::VMResponse>& vms, std::ostream& out);

// "Host orvex-vm-<alias>", "  HostName <ipv6>", "  User ubuntu", one line each.
std::string formatSSHConfigBlock(const std::string& vmID, const std::string& ipv6);

// The ID up to its first "-" (not at the start), else at most its first 8 characters
// (code points, never part of one).
std::string extractHostAlias(const std::string& vmID);

// text with control characters and line separators written as escapes (\n, \t, \x1b,
// \u0085, \u2028), so that it stays on one line and cannot drive the terminal.
std::string escapeControl(std::string_view text);

}  // namespace orvex::commands
