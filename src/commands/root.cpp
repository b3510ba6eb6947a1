#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <ostream>
#include <string_view>

#include "cli/builtins.hpp"
#include "cli/parse.hpp"
#include "commands/auth.hpp"
#include "commands/balance.hpp"
#include "commands/blueprints.hpp"
#include "commands/config.hpp"
#include "commands/keys.hpp"
#include "commands/list.hpp"
#include "commands/login.hpp"
#include "commands/logout.hpp"
#include "commands/projects.hpp"
#include "commands/root.hpp"
#include "commands/show.hpp"
#include "commands/ssh.hpp"
#include "commands/ssh_config.hpp"
#include "commands/ssh_key.hpp"
#include "commands/swarm.hpp"
#include "commands/tiers.hpp"
#include "commands/usage.hpp"
#include "commands/version.hpp"
#include "commands/vm.hpp"

namespace orvex::commands {

namespace {

// Takes --config and --server, loads the configuration for every command but help and
// version, then applies --server.
Result<> preRun(cli::Context& ctx) {
    Session& s = session(ctx);
    s.cfgFile = ctx.flags.getString("config");
    s.serverOverride = ctx.flags.getString("server");
    const std::string name = ctx.command.name();
    if (name == "help" || name == "version") return {};
    auto loaded = s.cfgFile.empty() ? config::Load() : config::LoadFrom(s.cfgFile);
    if (!loaded) return fail(loaded.error().wrap("load config"));
    s.cfg = std::move(*loaded);
    if (!s.serverOverride.empty()) s.cfg->ServerURL = s.serverOverride;
    return {};
}

}  // namespace

Result<> notBuiltYet(cli::Context& ctx) {
    return fail("'" + ctx.command.path() + "' is not available in this version of orvex yet");
}

Result<> requireLogin(const cli::Context& ctx) {
    const Session& s = session(ctx);
    if (!s.cfg || !s.cfg->HasAPIKey()) {
        return fail("not logged in, run 'orvex login' first");
    }
    return {};
}

namespace {

// The root alone: its texts, its flags and the pre-run step, no children yet.
cli::Command rootAlone() {
    cli::Command root{
        .use = "orvex",
        .shortHelp = "Orvex CLI - Manage your Orvex VMs",
        .longHelp = "Orvex CLI is a command line tool to manage your Orvex VMs and projects.\n\n"
                    "Get started by logging in with your API key:\n"
                    "  orvex login\n\n"
                    "Or create a new account:\n"
                    "  orvex signup",
        .flags =
            {
                cli::Flag::string("config", "config file (default is $HOME/.orvex/config.yaml)"),
                cli::Flag::string("server", "server URL (overrides config)"),
            },
        .preRun = preRun,
    };
    for (auto& f : root.flags) f.persistent = true;
    return root;
}

// The groups under the root, in the order of the listings, with every word that names
// each one. The words let a line that names a group build that group alone: the whole
// tree puts every help text and flag of the program on the heap, and a run that names a
// command needs one branch of it. rootCommand() checks the words against the groups.
struct Group {
    std::string_view name;
    std::string_view alias;  // empty: none
    cli::Command (*build)();

    bool isNamed(std::string_view word) const {
        return word == name || (!alias.empty() && word == alias);
    }
};

constexpr Group kGroups[] = {
    {"version", "", versionCommand},
    {"config", "", configCommand},
    {"signup", "", signupCommand},
    {"verify", "", verifyCommand},
    {"reset-password", "", resetPasswordCommand},
    {"reset-password-confirm", "", resetPasswordConfirmCommand},
    {"login", "", loginCommand},
    {"logout", "", logoutCommand},
    {"keys", "", keysCommand},
    {"projects", "", projectsCommand},
    {"project", "", projectCommand},
    {"vm", "vms", vmCommand},
    {"list", "", listCommand},
    {"show", "", showCommand},
    {"ssh", "", sshCommand},
    {"ssh-config", "", sshConfigCommand},
    {"ssh-key", "ssh-keys", sshKeyCommand},
    {"swarm", "", swarmCommand},
    {"blueprints", "", blueprintsCommand},
    {"tiers", "", tiersCommand},
    {"balance", "", balanceCommand},
    {"usage", "", usageCommand},
};

// A stale entry would send a line to the wrong group, or past the group that should
// answer it; every run that builds the whole tree (help, completion) catches it.
void checkWords(const Group& g, const cli::Command& built) {
    const bool same = built.name() == g.name &&
                      (g.alias.empty() ? built.aliases.empty()
                                       : built.aliases.size() == 1 && built.aliases[0] == g.alias);
    if (!same) {
        std::fprintf(stderr, "orvex: the group table does not match the command '%s'\n",
                     built.name().c_str());
        std::abort();
    }
}

}  // namespace

cli::Command rootCommand() {
    cli::Command root = rootAlone();
    root.children.reserve(std::size(kGroups) + 3);
    for (const Group& g : kGroups) {
        root.children.push_back(g.build());
        checkWords(g, root.children.back());
    }
    cli::addBuiltins(root);
    return root;
}

cli::Command rootCommandFor(const std::vector<std::string>& args) {
    cli::Command root = rootAlone();
    // The first command word as the root's own flags find it, which is how the run will
    // look for it too.
    const auto words = cli::commandWords(root, args);
    if (words.empty()) return rootCommand();
    for (const Group& g : kGroups) {
        if (g.isNamed(words[0])) {
            root.children.push_back(g.build());
            return root;
        }
    }
    // help, completion, a mistyped name: they need every command.
    return rootCommand();
}

}  // namespace orvex::commands
