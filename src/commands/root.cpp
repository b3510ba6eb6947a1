#include <ostream>

#include "cli/builtins.hpp"
#include "commands/commands.hpp"

namespace orvex::commands {

namespace {

const char* const kVersion = ORVEX_VERSION;

// Loads the configuration for every command but help and version, then applies --server.
Result<> preRun(cli::Context& ctx) {
    const std::string name = ctx.command.name();
    if (name == "help" || name == "version") return {};
    cli::Session& s = ctx.session;
    auto loaded = s.cfgFile.empty() ? config::Load() : config::LoadFrom(s.cfgFile);
    if (!loaded) return fail(loaded.error().wrap("load config"));
    s.cfg = std::move(*loaded);
    if (!s.serverOverride.empty()) s.cfg->ServerURL = s.serverOverride;
    return {};
}

Result<> runVersion(cli::Context& ctx) {
    ctx.out << "orvex version " << kVersion << "\n";
    return {};
}

}  // namespace

cli::Command versionCommand() {
    return cli::Command{
        .use = "version",
        .shortHelp = "Print version information",
        .run = runVersion,
    };
}

Result<> notBuiltYet(cli::Context& ctx) {
    return fail("'" + ctx.command.path() + "' is not available in this version of orvex yet");
}

Result<> requireLogin(const cli::Context& ctx) {
    if (!ctx.session.cfg || !ctx.session.cfg->HasAPIKey()) {
        return fail("not logged in, run 'orvex login' first");
    }
    return {};
}

cli::Command rootCommand() {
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
    root.children = {
        versionCommand(),   configCommand(),   signupCommand(),     verifyCommand(),
        resetPasswordCommand(), resetPasswordConfirmCommand(), loginCommand(), logoutCommand(),
        keysCommand(),      projectsCommand(), projectCommand(),    vmCommand(),
        listCommand(),      showCommand(),     sshCommand(),        sshConfigCommand(),
        sshKeyCommand(),    swarmCommand(),    blueprintsCommand(), tiersCommand(),
        balanceCommand(),   usageCommand(),
    };
    cli::addBuiltins(root);
    return root;
}

}  // namespace orvex::commands
