#include <charconv>
#include <ostream>
#include <string>
#include <string_view>

#include "client/client.hpp"
#include "commands/print_json.hpp"
#include "commands/ssh_address.hpp"
#include "commands/vm/vm.hpp"
#include "text/control_escape.hpp"
#include "text/table.hpp"

namespace orvex::commands {

namespace {

constexpr std::string_view kVMsHeader = "ID\tPROJECT\tIPv6\tSTATE\tMEM\tVCPU\n";

// A VM's row. The numbers are formatted in place: the row is written once per VM of a
// listing that may hold a hundred thousand.
void writeVMRow(text::Table& table, const client::VMResponse& vm) {
    char memory[24];
    char vcpu[24];
    char* memoryEnd = std::to_chars(memory, memory + sizeof memory - 2, vm.MemoryMB).ptr;
    *memoryEnd++ = 'M';
    *memoryEnd++ = 'B';
    const char* vcpuEnd = std::to_chars(vcpu, vcpu + sizeof vcpu, vm.VCPU).ptr;
    table.row({vm.ID, vm.ProjectID, vm.IPv6Address, vm.State,
               std::string_view(memory, static_cast<size_t>(memoryEnd - memory)),
               std::string_view(vcpu, static_cast<size_t>(vcpuEnd - vcpu))});
}

void writeProjectKeys(client::Client& c, const std::string& projectID, std::ostream& out) {
    auto keys = c.ListSSHKeys(projectID);
    if (!keys || keys->Keys.empty()) {
        return;
    }
    out << "\nSSH Keys (project):\n";
    for (const auto& k : keys->Keys) {
        out << "  " << text::oneLine(k.Name.empty() ? "(unnamed)" : k.Name) << "  "
            << text::oneLine(k.Fingerprint) << (k.RevokedAt ? " [REVOKED]" : "") << "\n";
    }
}

// The listing's document, its VMs held as they arrive as their values' JSON text only,
// as the table holds its rows, and written once the whole reply has been decoded.
Result<> writeVMsJSON(client::Client& c, std::ostream& out) {
    client::JSONItems<client::VMResponse> vms;
    auto listed =
        c.ListVMs([&vms](const client::VMResponse& vm) { vms.add(vm); }, [&vms] { vms.clear(); });
    if (!listed) {
        return fail(listed.error().wrap("list VMs"));
    }
    return printJSON(out, *listed, vms);
}

}  // namespace

Result<> executeVMsList(const Services& s, bool json) {
    client::Client c = s.client();
    std::ostream& out = s.out;
    if (json) {
        return writeVMsJSON(c, out);
    }
    // The rows go into the table as the VMs arrive: a long listing is never held as
    // records. Nothing is written before the whole reply has been decoded.
    text::Table table(out);
    table.hold();
    table.write(kVMsHeader);
    // A reply that gives the list twice is shown with its last one only.
    auto listed = c.ListVMs([&table](const client::VMResponse& vm) { writeVMRow(table, vm); },
                            [&table] {
                                table.discard();
                                table.write(kVMsHeader);
                            });
    if (!listed) {
        return fail(listed.error().wrap("list VMs"));
    }
    if (listed->VMs.count == 0) {
        out << "No VMs found. Run 'orvex vm spawn' to create one.\n";
        return {};
    }
    table.flush();
    out << "\nTotal: " << listed->Count << " VM(s)\n";
    return {};
}

Result<> executeVMsSpawn(const Services& s, const VMSpawnOptions& options) {
    client::Client c = s.client();
    std::ostream& out = s.out;
    auto spawned = c.SpawnVM(options.projectID, options.blueprint, options.tier);
    if (!spawned) {
        return fail(spawned.error().wrap("spawn VM"));
    }
    if (options.json) {
        return printJSON(out, *spawned);
    }
    out << "Spawned VM:\n";
    out << "  ID:       " << text::oneLine(spawned->VMID) << "\n";
    out << "  Project:  " << text::oneLine(spawned->ProjectID) << "\n";
    out << "  IPv6:     " << text::oneLine(spawned->GuestIP) << "\n";
    out << "  Status:   " << text::oneLine(spawned->Status) << "\n";
    if (spawned->BootMs > 0) {
        out << "  Boot:     " << spawned->BootMs << " ms\n";
    }
    // A line meant to be pasted into a shell: any other text the service sends, such as
    // an -oProxyCommand option, could run commands of its own.
    if (isPlainSSHCommand(spawned->SSHCommand)) {
        out << "\nSSH access:\n";
        out << "  " << spawned->SSHCommand << "\n";
    }
    return {};
}

Result<> executeVMsDelete(const Services& s, const std::string& vmID) {
    client::Client c = s.client();
    std::ostream& out = s.out;
    if (auto deleted = c.DeleteVM(vmID); !deleted) {
        return fail(deleted.error().wrap("delete VM"));
    }
    out << "Deleted VM " << vmID << "\n";
    return {};
}

Result<> executeVMsFreeze(const Services& s, const std::string& vmID, bool json) {
    client::Client c = s.client();
    std::ostream& out = s.out;
    auto frozen = c.FreezeVM(vmID);
    if (!frozen) {
        return fail(frozen.error().wrap("freeze VM"));
    }
    if (json) {
        return printJSON(out, *frozen);
    }
    out << "Frozen VM " << text::oneLine(frozen->ID) << "\n";
    out << "  State: " << text::oneLine(frozen->State) << "\n";
    return {};
}

Result<> executeVMsThaw(const Services& s, const std::string& vmID, bool json) {
    client::Client c = s.client();
    std::ostream& out = s.out;
    auto thawed = c.ThawVM(vmID);
    if (!thawed) {
        return fail(thawed.error().wrap("thaw VM"));
    }
    if (json) {
        return printJSON(out, *thawed);
    }
    out << "Thawed VM " << text::oneLine(thawed->ID) << "\n";
    out << "  State: " << text::oneLine(thawed->State) << "\n";
    if (thawed->ThawMs > 0) {
        out << "  Thaw time: " << thawed->ThawMs << " ms\n";
    }
    return {};
}

Result<> executeVMsShow(const Services& s, const std::string& vmID, bool json) {
    client::Client c = s.client();
    std::ostream& out = s.out;
    auto vm = c.GetVM(vmID);
    if (!vm) {
        return fail(vm.error().wrap("get VM"));
    }
    // The VM alone: the keys of its project are a reader's aid, not part of the record.
    if (json) {
        return printJSON(out, *vm);
    }
    out << "VM " << text::oneLine(vm->ID) << "\n";
    out << "  Project:  " << text::oneLine(vm->ProjectID) << "\n";
    out << "  State:    " << text::oneLine(vm->State) << "\n";
    out << "  IPv6:     " << text::oneLine(vm->IPv6Address) << "\n";
    out << "  Memory:   " << vm->MemoryMB << " MB\n";
    out << "  vCPU:     " << vm->VCPU << "\n";
    if (!vm->CreatedAt.empty()) {
        out << "  Created:  " << text::oneLine(vm->CreatedAt) << "\n";
    }
    // The same ready-to-paste line, built here from the address.
    if (isIPv6Literal(vm->IPv6Address)) {
        out << "\nSSH Access:\n";
        out << "  ssh ubuntu@" << text::oneLine(vm->IPv6Address) << "\n";
    }
    if (!vm->ProjectID.empty()) {
        writeProjectKeys(c, vm->ProjectID, out);
    }
    return {};
}

}  // namespace orvex::commands
