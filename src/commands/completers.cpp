#include "commands/completers.hpp"

#include <optional>
#include <string>

#include "client/client.hpp"
#include "commands/session.hpp"
#include "commands/ssh/ssh.hpp"

namespace orvex::commands {

namespace {

using cli::CompletionQuery;

// The client of a completion, on the run's transport. The key goes only to the server
// of the configuration file in use: a completion runs on TAB, before the user has run
// anything, so a --server on the line that names another server is not yet a place the
// user chose to send the key to. Values that need the key are then not asked for at
// all; values that need none are asked of the server the line names, as the command
// would ask it.
// Nothing either when the file does not load, or when the values need an account and
// there is no key. Its requests keep the client's own time limit: the completion's
// bound, on the completion's own clock (complete.hpp), ends the process long before,
// while a limit of the client's would count the time a busy machine takes from it.
std::optional<client::Client> completionClient(const CompletionQuery& q, bool withKey) {
    auto line = configOfLine(q.flags);
    if (!line) return std::nullopt;
    client::Transport& transport = session(q.app).transport;
    const config::Config& cfg = line->file;
    if (!withKey) {
        return client::Client(line->server.empty() ? cfg.ServerURL : line->server, "", transport);
    }
    if (!cfg.HasAPIKey() || (!line->server.empty() && line->server != cfg.ServerURL)) {
        return std::nullopt;
    }
    return client::Client(cfg.ServerURL, cfg.APIKey, transport);
}

// The project a command of the line acts on when the line names none: the account's
// only one. With several, the command would ask the user to choose: nothing is offered.
std::optional<std::string> soleProject(client::Client& c) {
    auto listed = c.ListProjects();
    if (!listed || listed->Projects.size() != 1) return std::nullopt;
    return listed->Projects[0].ID;
}

// The VMs whose ID begins with the partial word, the way `orvex ssh` matches a prefix,
// each offered as the listing arrives: a hundred thousand VMs are never held at once.
void matchingVMs(const CompletionQuery& q, cli::Offers& o) {
    auto c = completionClient(q, true);
    if (!c) return;
    std::string description;
    auto listed = c->ListVMs(
        [&](const client::VMResponse& vm) {
            if (!vm.ID.starts_with(q.partial)) return;
            description = vm.State;
            if (!vm.IPv6Address.empty()) description.append(" ").append(vm.IPv6Address);
            o.add(vm.ID, description);
        },
        [&] { o.clear(); });
    if (!listed) o.clear();
}

void offerProjects(client::Client& c, cli::Offers& o) {
    auto listed = c.ListProjects();
    if (!listed) return;
    for (const auto& p : listed->Projects) o.add(p.ID, p.Name);
}

}  // namespace

void completeVMs(const CompletionQuery& q, cli::Offers& o) { matchingVMs(q, o); }

void completeSSHTarget(const CompletionQuery& q, cli::Offers& o) {
    if (q.partial.starts_with("-") || !extractVMID(q.args).vmID.empty()) return;
    matchingVMs(q, o);
}

void completeSwarms(const CompletionQuery& q, cli::Offers& o) {
    auto c = completionClient(q, true);
    if (!c) return;
    auto listed = c->ListSwarms("");
    if (!listed) return;
    for (const auto& s : listed->Swarms) {
        o.add(s.ID, s.Name + " (" + s.Status + ", " + std::to_string(s.VMCount) +
                        (s.VMCount == 1 ? " VM)" : " VMs)"));
    }
}

void completeProjects(const CompletionQuery& q, cli::Offers& o) {
    auto c = completionClient(q, true);
    if (c) offerProjects(*c, o);
}

void completeAPIKeys(const CompletionQuery& q, cli::Offers& o) {
    auto c = completionClient(q, true);
    if (!c) return;
    auto listed = c->ListKeys();
    if (!listed) return;
    for (const auto& k : listed->Keys) o.add(k.ID, k.Name);
}

void completeSSHKeyRevoke(const CompletionQuery& q, cli::Offers& o) {
    auto c = completionClient(q, true);
    if (!c) return;
    if (!q.args.empty()) {
        offerProjects(*c, o);
        return;
    }
    const auto project = soleProject(*c);
    if (!project) return;
    auto listed = c->ListSSHKeys(*project);
    if (!listed) return;
    for (const auto& k : listed->Keys) {
        if (!k.RevokedAt) o.add(k.ID, k.Name);
    }
}

void completeBlueprints(const CompletionQuery& q, cli::Offers& o) {
    auto c = completionClient(q, false);
    if (!c) return;
    auto listed = c->ListBlueprints();
    if (!listed) return;
    for (const auto& b : listed->Blueprints) o.add(b.ID, b.Name);
}

void completeTiers(const CompletionQuery& q, cli::Offers& o) {
    auto c = completionClient(q, false);
    if (!c) return;
    auto listed = c->ListTiers();
    if (!listed) return;
    for (const auto& t : listed->Tiers) o.add(t.ID, t.Name);
}

}  // namespace orvex::commands
