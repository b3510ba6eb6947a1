#include <iterator>
#include <ostream>
#include <string_view>
#include <utility>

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
#include "commands/session.hpp"
#include "commands/show.hpp"
#include "commands/ssh/ssh.hpp"
#include "commands/ssh_config/ssh_config.hpp"
#include "commands/ssh_key/ssh_key.hpp"
#include "commands/swarm/swarm.hpp"
#include "commands/tiers.hpp"
#include "commands/usage.hpp"
#include "commands/version.hpp"
#include "commands/vm/vm.hpp"

namespace orvex::commands {

namespace {

// Takes --config and --server, loads the configuration, then applies --server. Commands
// that need none skip this step (cli::Command::skipsPreRun): help, version and the
// completion command, which loads it only where a completer asks (configOfLine), so
// that an unreadable file costs a completion its values, never its reply.
Result<> preRun(cli::Context& ctx) {
    Session& s = session(ctx.app);
    s.cfgFile = ctx.flags.get(kConfig);
    s.serverOverride = ctx.flags.get(kServer);
    auto loaded = loadConfig(s.cfgFile, s.serverOverride);
    if (!loaded) return fail(loaded.error());
    s.cfg = std::move(*loaded);
    return {};
}

// Run by the shell before every command that needs an account.
Result<> requireLogin(cli::Context& ctx) {
    if (!session(ctx.app).cfg.HasAPIKey()) {
        return fail("not logged in, run 'orvex login' first");
    }
    return {};
}

// The root alone: its texts, its flags and the pre-run step, no children yet.
cli::Command rootAlone() {
    cli::Command root{
        .use = "orvex",
        .shortHelp = "Orvex CLI - Manage your Orvex VMs",
        .longHelp =
            "Orvex CLI is a command line tool to manage your Orvex VMs and projects.\n\n"
            "Get started by logging in with your API key:\n"
            "  orvex login\n\n"
            "Or create a new account:\n"
            "  orvex signup",
        .flags =
            {
                kConfig,
                kServer,
            },
        .preRun = preRun,
        .accountCheck = requireLogin,
    };
    return root;
}

// One row per group (see Group in root.hpp), in the order the tree holds them.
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

}  // namespace

std::span<const Group> groups() { return kGroups; }

cli::Command rootCommand() {
    cli::Command root = rootAlone();
    root.children.reserve(std::size(kGroups) + 3);
    for (const Group& g : kGroups) {
        root.children.push_back(g.build());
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
