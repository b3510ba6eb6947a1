/*
 * Turns the ID typed for ssh into an address and then into a key file. resolveVMForSSH narrows the
 * account's listing to one VM and checks its state and address; the project ID it returns is what
 * findIdentityForProject uses to match the project's keys against the local fingerprint map. Each
 * function asks the service afresh through its own client.
 */
#include <sys/stat.h>

#include "client/client.hpp"
#include "commands/ssh/ssh.hpp"
#include "commands/ssh_address.hpp"
#include "text/quote.hpp"

namespace orvex::commands {

namespace {

std::string joinIDs(const std::vector<const client::VMResponse*>& vms) {
    std::string ids;
    for (const auto* vm : vms) {
        if (!ids.empty()) {
            ids += ", ";
        }
        ids += vm->ID;
    }
    return ids;
}

// stat follows symbolic links, so a dangling link counts as absent; a directory would count as
// present.
bool pathExists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

}  // namespace

Result<SSHTarget> resolveVMForSSH(const Services& s, const std::string& vmID) {
    client::Client c = s.client();
    auto listed = c.ListVMs();
    if (!listed) {
        return fail(listed.error().wrap("list VMs"));
    }
    // A full ID gets no preference over longer IDs that begin with it.
    std::vector<const client::VMResponse*> matches;
    // The pointers refer into listed, which has to outlive matches. With IDs 019bd895 and
    // 019bd8ff, "019bd8" matches both and is refused as ambiguous, while "019bd89" finds the
    // first.
    for (const auto& vm : listed->VMs) {
        if (vm.ID.starts_with(vmID)) {
            matches.push_back(&vm);
        }
    }
    if (matches.empty()) {
        return fail("VM " + text::quote(vmID) + " not found");
    }
    if (matches.size() > 1) {
        return fail("ambiguous VM ID " + text::quote(vmID) +
                    " matches multiple VMs: " + joinIDs(matches));
    }
    const client::VMResponse& vm = *matches.front();
    // State is tested before the address, so a stopped VM without an address is reported as not
    // running.
    if (vm.State != "running") {
        return fail("VM " + vm.ID + " is not running (state: " + vm.State + ")");
    }
    if (vm.IPv6Address.empty()) {
        return fail("VM " + vm.ID + " has no IPv6 address");
    }
    // Anything else would reach ssh as a target of its own, such as user@other.host.
    if (!isIPv6Literal(vm.IPv6Address)) {
        return fail("VM " + vm.ID + " has no usable IPv6 address (the service gave " +
                    text::quote(vm.IPv6Address) + ")");
    }
    return SSHTarget{.ipv6 = vm.IPv6Address, .projectID = vm.ProjectID};
}

std::string findIdentityForProject(const Services& s, const std::string& projectID) {
    const config::Config& cfg = s.config;
    // Without a local mapping no key could be chosen, so the service is not asked at all.
    if (!cfg.SSHKeys || cfg.SSHKeys->empty()) {
        return "";
    }
    client::Client c = s.client();
    auto listed = c.ListSSHKeys(projectID);
    if (!listed) {
        return "";  // the next choice of identity applies
    }
    for (const auto& key : listed->Keys) {
        if (key.RevokedAt) {
            continue;
        }
        // The lookup needs the exact fingerprint that was stored as the map's key. A mapped file
        // that has since gone is passed over, and the next key in listing order gets its turn.
        const auto mapped = cfg.SSHKeys->find(key.Fingerprint);
        if (mapped != cfg.SSHKeys->end() && pathExists(mapped->second)) {
            return mapped->second;
        }
    }
    return "";
}

}  // namespace orvex::commands
