/*
 * Loads the configuration and gives handlers access to the state of a run. The pre-run step fills
 * the Session through loadConfig, and handlers then reach it through services. Completers, which
 * get no pre-run step, call configOfLine instead.
 */
#include "commands/session.hpp"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace orvex::commands {

Result<config::Config> loadConfig(const std::string& cfgFile, const std::string& serverOverride) {
    auto loaded = cfgFile.empty() ? config::Load() : config::LoadFrom(cfgFile);
    if (!loaded) return fail(loaded.error().wrap("load config"));
    // Changes only the loaded copy; the file keeps its own server.
    if (!serverOverride.empty()) loaded->ServerURL = serverOverride;
    return loaded;
}

Result<LineConfig> configOfLine(const cli::FlagValues& flags) {
    auto loaded = loadConfig(flags.get(kConfig), "");
    if (!loaded) return fail(loaded.error());
    return LineConfig{.file = std::move(*loaded), .server = flags.get(kServer)};
}

Session& session(cli::App& app) {
    // The pointer form of the cast gives null on a mismatch instead of throwing, so the message
    // below is reached.
    auto* s = dynamic_cast<Session*>(&app);
    if (s == nullptr) {
        std::fputs("orvex: the command tree ran without its session\n", stderr);
        std::abort();
    }
    return *s;
}

Services services(const cli::Context& ctx) {
    Session& s = session(ctx.app);
    // Most members are references into the session and the context's streams, so the result must
    // not outlive them.
    return Services{
        .config = s.cfg,
        .configFile = s.cfgFile,
        .transport = s.transport,
        .out = ctx.out,
        .err = ctx.err,
        .in = ctx.in,
        .terminal = s.terminal,
    };
}

}  // namespace orvex::commands
