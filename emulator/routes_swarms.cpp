#include <algorithm>

#include "catalogue.hpp"
#include "clock.hpp"
#include "service.hpp"

namespace orvex::emulator {

using nlohmann::json;

namespace {

constexpr std::int64_t kMaxBatch = 50;
constexpr std::int64_t kDefaultTimeout = 300;
constexpr std::int64_t kMaxTimeout = 3600;
constexpr std::size_t kMaxInputs = 1000;

json swarmJson(const Swarm& s) {
  return {{"id", s.id},
          {"name", s.name},
          {"vm_count", s.vmIds.size()},
          {"status", s.status},
          {"created_at", rfc3339(s.createdAt)},
          {"project_id", s.projectId}};
}

// Replaces every $INPUT in the template with the input, as the scatter contract says.
std::string withInput(std::string command, const std::string& input) {
  const std::string marker = "$INPUT";
  for (std::size_t at = command.find(marker); at != std::string::npos;
       at = command.find(marker, at + input.size())) {
    command.replace(at, marker.size(), input);
  }
  return command;
}

Checked<std::int64_t> timeoutOf(const json& body) {
  auto timeout = optionalInteger(body, "timeout_seconds");
  if (!timeout) {
    return std::unexpected(timeout.error());
  }
  std::int64_t t = timeout->value_or(kDefaultTimeout);
  if (t < 1 || t > kMaxTimeout) {
    return std::unexpected(invalid("timeout_seconds must be from 1 to " + std::to_string(kMaxTimeout)));
  }
  return t;
}

// The key only proves the caller could reach the VMs; it is checked for presence and then dropped.
Checked<bool> checkPrivateKey(const json& body) {
  auto key = requiredString(body, "ssh_private_key");
  if (!key) {
    return std::unexpected(key.error());
  }
  if (key->find_first_not_of(" \t\r\n") == std::string::npos) {
    return std::unexpected(invalid("ssh_private_key is required to reach the VMs"));
  }
  return true;
}

}  // namespace

Swarm* Service::ownedSwarm(const std::string& accountId, const std::string& id) {
  for (auto& s : state_.swarms) {
    if (s.id == id && s.accountId == accountId) {
      return &s;
    }
  }
  return nullptr;
}

Job* Service::ownedJob(const std::string& accountId, const std::string& id) {
  for (auto& j : state_.jobs) {
    if (j.id == id && j.accountId == accountId) {
      return &j;
    }
  }
  return nullptr;
}

Reply Service::spawnBatch(Call& call) {
  Project* project = ownedProject(call.accountId, call.param(1));
  if (project == nullptr) {
    return notFound("project " + call.param(1));
  }
  auto body = objectBody(call.req.body, false);
  if (!body) {
    return body.error();
  }
  auto count = optionalInteger(*body, "count");
  auto blueprint = optionalString(*body, "blueprint_id");
  auto flavor = optionalString(*body, "flavor_id");
  auto name = requiredString(*body, "swarm_name");
  if (!count) {
    return count.error();
  }
  if (!blueprint) {
    return blueprint.error();
  }
  if (!flavor) {
    return flavor.error();
  }
  if (!name) {
    return name.error();
  }
  std::int64_t n = count->value_or(1);
  if (n < 1 || n > kMaxBatch) {
    return invalid("count must be from 1 to " + std::to_string(kMaxBatch));
  }
  if (name->empty() || name->size() > 64) {
    return invalid("swarm_name must be 1 to 64 characters");
  }
  // "standard" sizes each VM for its blueprint; a tier ID picks that tier.
  std::string tier = flavor->value_or("standard");
  if (tier == "standard") {
    tier.clear();
  }
  std::vector<Vm> fresh;
  for (std::int64_t i = 0; i < n; ++i) {
    auto vm = newVm(*project, blueprint->value_or(""), tier);
    if (!vm) {
      return vm.error();
    }
    fresh.push_back(*vm);
  }
  if (auto room = checkCapacity(*project, n); !room) {
    return room.error();
  }
  Swarm swarm{newUUID(), call.accountId, project->id, *name, "active", {}, nowSeconds()};
  for (auto& vm : fresh) {
    vm.swarmId = swarm.id;
    swarm.vmIds.push_back(vm.id);
    state_.vms.push_back(vm);
    startUsage(vm);
  }
  state_.swarms.push_back(swarm);
  return ok({{"swarm_id", swarm.id},
             {"swarm_name", swarm.name},
             {"vm_ids", swarm.vmIds},
             {"count", swarm.vmIds.size()},
             {"status", swarm.status}},
            201);
}

Reply Service::listSwarms(Call& call) {
  std::string status = call.req.has_param("status") ? call.req.get_param_value("status") : "";
  json list = json::array();
  for (const auto& s : state_.swarms) {
    if (s.accountId == call.accountId && (status.empty() || s.status == status)) {
      list.push_back(swarmJson(s));
    }
  }
  return ok({{"swarms", list}, {"count", list.size()}});
}

Reply Service::getSwarm(Call& call) {
  Swarm* swarm = ownedSwarm(call.accountId, call.param(1));
  return swarm ? ok(swarmJson(*swarm)) : notFound("swarm " + call.param(1));
}

Reply Service::destroySwarm(Call& call) {
  Swarm* swarm = ownedSwarm(call.accountId, call.param(1));
  if (swarm == nullptr) {
    return notFound("swarm " + call.param(1));
  }
  std::string flag = call.req.has_param("destroy_vms") ? call.req.get_param_value("destroy_vms") : "false";
  if (flag != "true" && flag != "false") {
    return invalid("destroy_vms must be true or false");
  }
  std::string id = swarm->id;
  std::vector<std::string> vmIds = swarm->vmIds;
  std::int64_t destroyed = 0;
  for (const auto& vmId : vmIds) {
    if (flag == "true") {
      removeVm(vmId);
      ++destroyed;
    } else if (Vm* vm = ownedVm(call.accountId, vmId)) {
      vm->swarmId.clear();
    }
  }
  std::erase_if(state_.swarms, [&](const Swarm& s) { return s.id == id; });
  return ok({{"deleted", true}, {"vms_destroyed", destroyed}});
}

Reply Service::runSwarm(Call& call) {
  Swarm* swarm = ownedSwarm(call.accountId, call.param(1));
  if (swarm == nullptr) {
    return notFound("swarm " + call.param(1));
  }
  auto body = objectBody(call.req.body, false);
  if (!body) {
    return body.error();
  }
  auto command = requiredString(*body, "command");
  auto parallel = optionalBool(*body, "parallel");
  auto timeout = timeoutOf(*body);
  if (!command) {
    return command.error();
  }
  if (!parallel) {
    return parallel.error();
  }
  if (!timeout) {
    return timeout.error();
  }
  if (auto key = checkPrivateKey(*body); !key) {
    return key.error();
  }
  if (command->empty()) {
    return invalid("command must not be empty");
  }
  if (swarm->vmIds.empty()) {
    return failure(409, "INVALID_STATE", "swarm " + swarm->id + " has no VMs");
  }
  Job job{newUUID(), call.accountId, swarm->id, *command, "running", nowSeconds(), 0, {}};
  std::vector<std::string> commands;
  for (const auto& vmId : swarm->vmIds) {
    job.results.push_back({vmId, "", 0, "", "", 0, false});
    commands.push_back(*command);
  }
  state_.jobs.push_back(job);
  std::size_t vmCount = job.results.size();
  startJob(job.id, std::move(commands), *timeout, parallel->value_or(false));
  return ok({{"job_id", job.id}, {"status", ownedJob(call.accountId, job.id)->status}, {"vm_count", vmCount}}, 202);
}

Reply Service::scatterSwarm(Call& call) {
  Swarm* swarm = ownedSwarm(call.accountId, call.param(1));
  if (swarm == nullptr) {
    return notFound("swarm " + call.param(1));
  }
  auto body = objectBody(call.req.body, false);
  if (!body) {
    return body.error();
  }
  auto command = requiredString(*body, "command");
  auto timeout = timeoutOf(*body);
  if (!command) {
    return command.error();
  }
  if (!timeout) {
    return timeout.error();
  }
  auto inputs = body->find("inputs");
  if (inputs == body->end() || !inputs->is_array() || inputs->empty()) {
    return invalid("inputs must be a non-empty list of strings");
  }
  if (inputs->size() > kMaxInputs ||
      !std::all_of(inputs->begin(), inputs->end(), [](const json& v) { return v.is_string(); })) {
    return invalid("inputs must be a list of at most " + std::to_string(kMaxInputs) + " strings");
  }
  if (auto key = checkPrivateKey(*body); !key) {
    return key.error();
  }
  if (command->empty()) {
    return invalid("command must not be empty");
  }
  if (swarm->vmIds.empty()) {
    return failure(409, "INVALID_STATE", "swarm " + swarm->id + " has no VMs");
  }
  // Inputs go round the VMs in order, so more inputs than VMs queue up on the same VMs.
  Job job{newUUID(), call.accountId, swarm->id, *command, "running", nowSeconds(), 0, {}};
  std::vector<std::string> commands;
  json assignments = json::array();
  for (std::size_t i = 0; i < inputs->size(); ++i) {
    std::string input = (*inputs)[i].get<std::string>();
    const std::string& vmId = swarm->vmIds[i % swarm->vmIds.size()];
    job.results.push_back({vmId, input, 0, "", "", 0, false});
    commands.push_back(withInput(*command, input));
    assignments.push_back({{"vm_id", vmId}, {"input", input}});
  }
  state_.jobs.push_back(job);
  startJob(job.id, std::move(commands), *timeout, true);
  return ok({{"job_id", job.id}, {"assignments", assignments}}, 202);
}

Reply Service::jobStatus(Call& call) {
  Job* job = ownedJob(call.accountId, call.param(1));
  if (job == nullptr) {
    return notFound("job " + call.param(1));
  }
  std::int64_t completed = 0;
  std::int64_t failed = 0;
  for (const auto& r : job->results) {
    completed += r.done && r.exitCode == 0;
    failed += r.done && r.exitCode != 0;
  }
  return ok({{"id", job->id},
             {"swarm_id", job->swarmId},
             {"command", job->command},
             {"status", job->status},
             {"vm_count", job->results.size()},
             {"completed", completed},
             {"failed", failed},
             {"created_at", rfc3339(job->createdAt)},
             {"completed_at", job->completedAt > 0 ? json(rfc3339(job->completedAt)) : json(nullptr)}});
}

Reply Service::jobResults(Call& call) {
  Job* job = ownedJob(call.accountId, call.param(1));
  if (job == nullptr) {
    return notFound("job " + call.param(1));
  }
  json list = json::array();
  for (const auto& r : job->results) {
    if (!r.done) {
      continue;
    }
    json item = {{"vm_id", r.vmId},
                 {"exit_code", r.exitCode},
                 {"stdout", r.out},
                 {"stderr", r.err},
                 {"duration_ms", r.durationMs}};
    if (!r.input.empty()) {
      item["input"] = r.input;
    }
    list.push_back(item);
  }
  return ok({{"job_id", job->id}, {"results", list}});
}

}  // namespace orvex::emulator
