#include <ostream>

#include "client/client.hpp"
#include "commands/session.hpp"
#include "commands/ssh_address.hpp"
#include "commands/ssh_config/ssh_config.hpp"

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

void writeVM(const client::VMResponse& vm, std::ostream& out) {
    if (vm.IPv6Address.empty()) {
        out << "# VM " << escapeControl(vm.ID)
            << " has no IPv6 address (state: " << escapeControl(vm.State) << ")\n";
        return;
    }
    // Anything but an address and a plain alias could become other hosts, patterns or
    // options, make ssh refuse the whole file, or run as a command in a shell that a
    // ProxyCommand with %h hands it to. The comment names the test that failed: an IPv4
    // or zoned address holds nothing ssh would misread, it is only not what is accepted.
    if (!isIPv6Literal(vm.IPv6Address)) {
        out << "# VM " << escapeControl(vm.ID) << " skipped: its address ("
            << escapeControl(vm.IPv6Address) << ") is not an IPv6 literal\n";
        return;
    }
    if (!isPlainHostAlias(extractHostAlias(vm.ID))) {
        out << "# VM " << escapeControl(vm.ID) << " skipped: its ID or address ("
            << escapeControl(vm.IPv6Address) << ") holds characters ssh would misread\n";
        return;
    }
    out << formatSSHConfigBlock(vm.ID, vm.IPv6Address) << "\n";
}

Result<> runSSHConfig(cli::Context& ctx) { return executeSSHConfig(services(ctx)); }

}  // namespace

Result<> executeSSHConfig(const Services& s) {
    client::Client c = s.client();
    std::ostream& out = s.out;
    auto listed = c.ListVMs();
    if (!listed) {
        return fail(listed.error().wrap("list VMs"));
    }
    printSSHConfig(listed->VMs.items, out);
    return {};
}

void printSSHConfig(const std::vector<client::VMResponse>& vms, std::ostream& out) {
    if (vms.empty()) {
        out << "# No VMs found. Run 'orvex vm spawn' to create one.\n";
        return;
    }
    out << "# Orvex VM SSH configuration\n";
    out << "# Add this to your ~/.ssh/config file\n\n";
    for (const auto& vm : vms) {
        writeVM(vm, out);
    }
}

cli::Command sshConfigCommand() {
    return cli::Command{
        .use = "ssh-config",
        .shortHelp = "Generate SSH config for your VMs",
        .longHelp = kSSHConfigLong,
        .needsAccount = true,
        .run = runSSHConfig,
    };
}

}  // namespace orvex::commands
