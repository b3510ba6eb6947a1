/*
 * Manages projects and the VMs inside them, and supplies the lookups and checks that swarm and key
 * handlers also use. A VM is created in steps: newVm chooses blueprint and tier and returns an
 * unstored record, checkCapacity tests quota and balance, and the caller then stores the VM and
 * calls startUsage. Usage follows the state: freezing or removing a VM calls endUsage, thawing it
 * calls startUsage again. ownedProject returns a pointer into state_.projects, so adding or
 * erasing projects can invalidate it.
 */
#include <algorithm>

#include "catalogue.hpp"
#include "clock.hpp"
#include "request_body.hpp"
#include "service.hpp"

namespace orvex::emulator {

using nlohmann::json;

namespace {

constexpr std::int64_t kMaxQuota = 100;

// Two random bytes make one group of four hex digits. For a count of 3, six bytes give twelve
// digits, cut at 0, 4 and 8 and joined by colons.
std::string randomHextets(int count) {
    std::string hex = hexEncode(randomBytes(static_cast<std::size_t>(count) * 2));
    std::string out;
    for (int i = 0; i < count; ++i) {
        out += (i > 0 ? ":" : "") + hex.substr(static_cast<std::size_t>(i) * 4, 4);
    }
    return out;
}

// Both ends are included. low must not exceed high, and the range may span at most 65536 values,
// as v comes from two bytes. For 80 to 400, v = 1000 gives 1000 % 321 = 37, hence 117. The
// unsigned casts keep bytes above 127 from turning negative.
std::int64_t randomBetween(std::int64_t low, std::int64_t high) {
    std::string b = randomBytes(2);
    auto v = static_cast<std::int64_t>((static_cast<unsigned char>(b[0]) << 8) |
                                       static_cast<unsigned char>(b[1]));
    return low + v % (high - low + 1);
}

json projectJson(const Project& p) {
    return {{"id", p.id},
            {"name", p.name},
            {"ipv6_address", p.ipv6Prefix + "::/64"},
            {"quota_max_vms", p.quotaMaxVMs},
            {"created_at", rfc3339(p.createdAt)},
            {"updated_at", rfc3339(p.updatedAt)}};
}

json vmJson(const Vm& v) {
    return {{"id", v.id},
            {"project_id", v.projectId},
            {"ipv6_address", v.ipv6},
            {"state", v.state},
            {"memory_mb", v.memoryMB},
            {"vcpu", v.vcpu},
            {"created_at", rfc3339(v.createdAt)},
            {"blueprint", v.blueprint},
            {"tier", v.tier}};
}

}  // namespace

// By ID first, so that a project named like another's ID never hides that one; then by name,
// which is unique within an account, because a client may send the name a user typed where
// the path takes an ID.
Project* Service::ownedProject(const std::string& accountId, const std::string& idOrName) {
    if (Project* byId = findOwned(state_.projects, accountId, idOrName)) {
        return byId;
    }
    auto it = std::find_if(state_.projects.begin(), state_.projects.end(), [&](const Project& p) {
        return p.accountId == accountId && p.name == idOrName;
    });
    return it == state_.projects.end() ? nullptr : &*it;
}

Vm* Service::ownedVm(const std::string& accountId, const std::string& id) {
    return findOwned(state_.vms, accountId, id);
}

// Does not check the name or the quota; createProject does so before calling. The prefix has four
// groups, the 64 bits that projectJson shows as a /64. The returned reference points into the
// vector, so use it before another project is added.
Project& Service::createProjectRecord(const std::string& accountId, const std::string& name,
                                      std::int64_t quota) {
    std::int64_t created = now();
    std::string prefix = "fd" + hexEncode(randomBytes(1)) + ":" + randomHextets(3);
    state_.projects.push_back({newUUID(), accountId, name, prefix, quota, created, created});
    return state_.projects.back();
}

// Counts the VMs already stored and adds extra, so it must run before the new ones are pushed, or
// they would count twice. With a quota of 10 and 8 VMs, an extra of 2 passes and 3 is refused.
// Frozen VMs count too. The quota is tested before the balance, so its error wins when both fail.
Checked<bool> Service::checkCapacity(const Project& project, std::int64_t extra) {
    auto used = std::count_if(state_.vms.begin(), state_.vms.end(),
                              [&](const Vm& v) { return v.projectId == project.id; });
    if (used + extra > project.quotaMaxVMs) {
        return std::unexpected(failure(403, "QUOTA_EXCEEDED",
                                       "project " + project.name + " allows " +
                                           std::to_string(project.quotaMaxVMs) + " VM(s) and has " +
                                           std::to_string(used)));
    }
    return checkBalance(project.accountId);
}

Checked<bool> Service::checkBalance(const std::string& accountId) {
    // A balance of exactly 0 is refused as well.
    if (balanceOf(accountId) <= 0) {
        return std::unexpected(
            failure(402, "INSUFFICIENT_BALANCE", "the account's OCU balance is used up"));
    }
    return true;
}

Checked<Vm> Service::newVm(const Project& project, const std::string& blueprintId,
                           const std::string& tierId) {
    const Blueprint* blueprint = findBlueprint(blueprintId.empty() ? "base" : blueprintId);
    if (blueprint == nullptr) {
        return std::unexpected(
            invalid("unknown blueprint " + blueprintId + " (see GET /v1/blueprints)"));
    }
    const Tier* tier = tierId.empty() ? &defaultTierFor(*blueprint) : findTier(tierId);
    if (tier == nullptr) {
        return std::unexpected(invalid("unknown tier " + tierId + " (see GET /v1/tiers)"));
    }
    // Applies to the default tier as well as to a named one; a tier with exactly the minimum
    // memory passes.
    if (tier->memoryMB < blueprint->minMemoryMB) {
        return std::unexpected(invalid("blueprint " + blueprint->id + " needs at least " +
                                       std::to_string(blueprint->minMemoryMB) + "MB, tier " +
                                       tier->id + " has " + std::to_string(tier->memoryMB) + "MB"));
    }
    // The project's four prefix groups and four random ones make up the eight groups of an IPv6
    // address.
    return Vm{newUUID(),
              project.accountId,
              project.id,
              "",
              blueprint->id,
              tier->id,
              project.ipv6Prefix + ":" + randomHextets(4),
              "running",
              tier->memoryMB,
              tier->vcpu,
              now()};
}

// An unknown ID is ignored. The erase comes last because endUsage needs the record and because
// vmId may refer to the ID inside it, as it does when deleteVM calls. A swarm that loses its last
// VM this way stays, with an empty list.
void Service::removeVm(const std::string& vmId) {
    auto it = std::find_if(state_.vms.begin(), state_.vms.end(),
                           [&](const Vm& v) { return v.id == vmId; });
    if (it == state_.vms.end()) {
        return;
    }
    endUsage(*it);
    for (auto& s : state_.swarms) {
        std::erase(s.vmIds, vmId);
    }
    state_.vms.erase(it);
}

Reply Service::listProjects(Call& call) {
    json list = json::array();
    for (const auto& p : state_.projects) {
        if (p.accountId == call.accountId) {
            list.push_back(projectJson(p));
        }
    }
    return ok({{"projects", list}, {"count", list.size()}});
}

Reply Service::createProject(Call& call) {
    RequestBody body(call.req.body);
    std::string name = body.text("name");
    std::optional<std::int64_t> quota = body.optionalInteger("quota_max_vms");
    if (body.fault()) {
        return *body.fault();
    }
    if (name.empty() || name.size() > 64) {
        return invalid("name must be 1 to 64 characters");
    }
    std::int64_t limit = quota.value_or(10);
    if (limit < 1 || limit > kMaxQuota) {
        return invalid("quota_max_vms must be between 1 and " + std::to_string(kMaxQuota));
    }
    // This check is what makes ownedProject's lookup by name unambiguous; other accounts may use
    // the same name.
    for (const auto& p : state_.projects) {
        if (p.accountId == call.accountId && p.name == name) {
            return failure(409, "ALREADY_EXISTS", "a project named " + name + " already exists");
        }
    }
    return ok(projectJson(createProjectRecord(call.accountId, name, limit)), 201);
}

Reply Service::deleteProject(Call& call) {
    Project* project = ownedProject(call.accountId, call.param(1));
    if (project == nullptr) {
        return notFound("project " + call.param(1));
    }
    auto vms = std::count_if(state_.vms.begin(), state_.vms.end(),
                             [&](const Vm& v) { return v.projectId == project->id; });
    if (vms > 0) {
        return failure(409, "INVALID_STATE",
                       "project still has " + std::to_string(vms) + " VM(s); delete them first");
    }
    // The project found above is one of those counted, so a count of 1 means it is the account's
    // last.
    auto owned = std::count_if(state_.projects.begin(), state_.projects.end(),
                               [&](const Project& p) { return p.accountId == call.accountId; });
    if (owned == 1) {
        return failure(409, "INVALID_STATE", "an account keeps at least one project");
    }
    // A copy, because erase_if shifts later projects into the gap and project->id could change
    // while the predicate still compares with it. The keys go along with the project, so none is
    // left pointing at a deleted one.
    std::string id = project->id;
    std::erase_if(state_.sshKeys, [&](const SshKey& k) { return k.projectId == id; });
    std::erase_if(state_.projects, [&](const Project& p) { return p.id == id; });
    return noContent();
}

Reply Service::listVMs(Call& call) {
    json list = json::array();
    for (const auto& v : state_.vms) {
        if (v.accountId == call.accountId) {
            list.push_back(vmJson(v));
        }
    }
    return ok({{"vms", list}, {"count", list.size()}});
}

Reply Service::getVM(Call& call) {
    Vm* vm = ownedVm(call.accountId, call.param(1));
    if (vm == nullptr) {
        return notFound("VM " + call.param(1));
    }
    return ok(vmJson(*vm));
}

Reply Service::spawnVM(Call& call) {
    Project* project = ownedProject(call.accountId, call.param(1));
    if (project == nullptr) {
        return notFound("project " + call.param(1));
    }
    RequestBody body(call.req.body, true);
    std::optional<std::string> blueprint = body.optionalText("blueprint");
    std::optional<std::string> tier = body.optionalText("tier");
    if (body.fault()) {
        return *body.fault();
    }
    // A missing member becomes an empty string, which newVm takes as a request for its default.
    auto vm = newVm(*project, blueprint.value_or(""), tier.value_or(""));
    if (!vm) {
        return vm.error();
    }
    if (auto room = checkCapacity(*project, 1); !room) {
        return room.error();
    }
    state_.vms.push_back(*vm);
    startUsage(*vm);
    // boot_ms is a random number, not a measured time.
    return ok({{"vm_id", vm->id},
               {"project_id", vm->projectId},
               {"status", vm->state},
               {"ssh_command", "ssh ubuntu@" + vm->ipv6},
               {"guest_ip", vm->ipv6},
               {"boot_ms", randomBetween(80, 400)}},
              201);
}

// The caller's VM named in the path, when it is in `state`: what freeze and thaw start from.
Checked<Vm*> Service::vmInState(Call& call, const std::string& state) {
    // The checks run in a fixed order: ownership, then the body, then the state. A faulty body is
    // therefore reported even when the VM is also in the wrong state.
    Vm* vm = ownedVm(call.accountId, call.param(1));
    if (vm == nullptr) {
        return std::unexpected(notFound("VM " + call.param(1)));
    }
    if (RequestBody body(call.req.body, true); body.fault()) {
        return std::unexpected(*body.fault());
    }
    if (vm->state != state) {
        return std::unexpected(
            failure(409, "INVALID_STATE", "VM " + vm->id + " is " + vm->state + ", not " + state));
    }
    return vm;
}

Reply Service::freezeVM(Call& call) {
    auto vm = vmInState(call, "running");
    if (!vm) {
        return vm.error();
    }
    (*vm)->state = "frozen";
    // Only the usage ends here: the VM keeps its record, its address and its place in the quota.
    endUsage(**vm);
    return ok({{"id", (*vm)->id}, {"state", (*vm)->state}, {"frozen", true}});
}

Reply Service::thawVM(Call& call) {
    // The quota needs no check here, since checkCapacity goes on counting a VM while it is frozen.
    auto vm = vmInState(call, "frozen");
    if (!vm) {
        return vm.error();
    }
    // A thawed VM spends like a new one, so an account in debt may not thaw any more than spawn.
    if (auto funds = checkBalance(call.accountId); !funds) {
        return funds.error();
    }
    (*vm)->state = "running";
    startUsage(**vm);
    return ok({{"id", (*vm)->id},
               {"state", (*vm)->state},
               {"thawed", true},
               {"thaw_ms", randomBetween(20, 90)}});
}

Reply Service::deleteVM(Call& call) {
    Vm* vm = ownedVm(call.accountId, call.param(1));
    if (vm == nullptr) {
        return notFound("VM " + call.param(1));
    }
    // vm points at the record being erased, so it must not be used after this call.
    removeVm(vm->id);
    return noContent();
}

}  // namespace orvex::emulator
