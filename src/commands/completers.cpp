#include "commands/completers.hpp"

#include <chrono>
#include <optional>
#include <string>

#include "client/client.hpp"
#include "commands/root.hpp"
#include "commands/ssh.hpp"

namespace orvex::commands {

namespace {

using cli::Candidate;
using cli::CompletionQuery;
using std::chrono::milliseconds;

// The client of a completion, on the configuration the line names; nothing when it
// does not load, or when the values need an account and there is no key.
std::optional<client::Client> completionClient(const CompletionQuery& q, bool withKey) {
    auto cfg = configOfLine(q.flags);
    if (!cfg || (withKey && !cfg->HasAPIKey())) return std::nullopt;
    return client::New(cfg->ServerURL, withKey ? cfg->APIKey : "");
}

// Gives the client what is left of the completion's time for its next request; false
// when nothing is.
bool timeLeft(client::Client& c, const CompletionQuery& q) {
    const auto left =
        std::chrono::duration_cast<milliseconds>(q.deadline - std::chrono::steady_clock::now());
    if (left <= milliseconds(0)) return false;
    c.setTimeout(left);
    return true;
}

// The project a command of the line acts on when the line names none: the account's
// only one. With several, the command would ask the user to choose: nothing is offered.
std::optional<std::string> soleProject(client::Client& c, const CompletionQuery& q) {
    if (!timeLeft(c, q)) return std::nullopt;
    auto listed = c.ListProjects();
    if (!listed || listed->Projects.size() != 1) return std::nullopt;
    return listed->Projects[0].ID;
}

std::string vmDescription(const client::VMResponse& vm) {
    return vm.IPv6Address.empty() ? vm.State : vm.State + " " + vm.IPv6Address;
}

// The VMs whose ID begins with the partial word, the way `orvex ssh` matches a prefix.
// The listing is read as it arrives: only matching VMs are kept.
std::vector<Candidate> matchingVMs(const CompletionQuery& q) {
    auto c = completionClient(q, true);
    if (!c || !timeLeft(*c, q)) return {};
    std::vector<Candidate> out;
    auto listed = c->ListVMs(
        [&](const client::VMResponse& vm) {
            if (vm.ID.starts_with(q.partial)) out.push_back({vm.ID, vmDescription(vm)});
        },
        [&] { out.clear(); });
    if (!listed) return {};
    return out;
}

std::vector<Candidate> projectsOf(client::Client& c, const CompletionQuery& q) {
    if (!timeLeft(c, q)) return {};
    auto listed = c.ListProjects();
    if (!listed) return {};
    std::vector<Candidate> out;
    for (const auto& p : listed->Projects) out.push_back({p.ID, p.Name});
    return out;
}

}  // namespace

std::vector<Candidate> completeVMs(const CompletionQuery& q) { return matchingVMs(q); }

std::vector<Candidate> completeSSHTarget(const CompletionQuery& q) {
    if (q.partial.starts_with("-") || !extractVMID(q.args).vmID.empty()) return {};
    return matchingVMs(q);
}

std::vector<Candidate> completeSwarms(const CompletionQuery& q) {
    auto c = completionClient(q, true);
    if (!c || !timeLeft(*c, q)) return {};
    auto listed = c->ListSwarms("");
    if (!listed) return {};
    std::vector<Candidate> out;
    for (const auto& s : listed->Swarms) {
        out.push_back({s.ID, s.Name + " (" + s.Status + ", " + std::to_string(s.VMCount) +
                                 (s.VMCount == 1 ? " VM)" : " VMs)")});
    }
    return out;
}

std::vector<Candidate> completeProjects(const CompletionQuery& q) {
    auto c = completionClient(q, true);
    if (!c) return {};
    return projectsOf(*c, q);
}

std::vector<Candidate> completeAPIKeys(const CompletionQuery& q) {
    auto c = completionClient(q, true);
    if (!c || !timeLeft(*c, q)) return {};
    auto listed = c->ListKeys();
    if (!listed) return {};
    std::vector<Candidate> out;
    for (const auto& k : listed->Keys) out.push_back({k.ID, k.Name});
    return out;
}

std::vector<Candidate> completeSSHKeyRevoke(const CompletionQuery& q) {
    auto c = completionClient(q, true);
    if (!c) return {};
    if (!q.args.empty()) return projectsOf(*c, q);
    const auto project = soleProject(*c, q);
    if (!project || !timeLeft(*c, q)) return {};
    auto listed = c->ListSSHKeys(*project);
    if (!listed) return {};
    std::vector<Candidate> out;
    for (const auto& k : listed->Keys) {
        if (!k.RevokedAt) out.push_back({k.ID, k.Name});
    }
    return out;
}

std::vector<Candidate> completeBlueprints(const CompletionQuery& q) {
    auto c = completionClient(q, false);
    if (!c || !timeLeft(*c, q)) return {};
    auto listed = c->ListBlueprints();
    if (!listed) return {};
    std::vector<Candidate> out;
    for (const auto& b : listed->Blueprints) out.push_back({b.ID, b.Name});
    return out;
}

std::vector<Candidate> completeTiers(const CompletionQuery& q) {
    auto c = completionClient(q, false);
    if (!c || !timeLeft(*c, q)) return {};
    auto listed = c->ListTiers();
    if (!listed) return {};
    std::vector<Candidate> out;
    for (const auto& t : listed->Tiers) out.push_back({t.ID, t.Name});
    return out;
}

}  // namespace orvex::commands
