#pragma once

#include <unistd.h>

#include <string>

#include "cli/command.hpp"
#include "client/transport.hpp"
#include "commands/services.hpp"
#include "config/config.hpp"
#include "term/line_reader.hpp"

namespace orvex::commands {

// The root's options, which every command inherits.
inline constexpr auto kConfig =
    cli::Opt<std::string>{"config", "config file (default is $HOME/.orvex/config.yaml)"}
        .persistent()
        .path();
inline constexpr auto kServer =
    cli::Opt<std::string>{"server", "server URL (overrides config)"}.persistent();

// The configuration file of cfgFile (the default one when empty) with serverOverride,
// when not empty, in place of its server.
Result<config::Config> loadConfig(const std::string& cfgFile, const std::string& serverOverride);

// What a line names for completers, which get the line's options but no pre-run step:
// the configuration file of --config (or the default one), loaded as the pre-run step
// loads it but without --server applied, and the server of --server (empty when none).
struct LineConfig {
    config::Config file;
    std::string server;
};
Result<LineConfig> configOfLine(const cli::FlagValues& flags);

// What one run shares between the pre-run step, the handler and the completers. The
// program runs the command tree with one; the shell hands it on without looking inside.
struct Session : cli::App {
    Session() = default;
    // A run whose requests go to transport instead of the network.
    explicit Session(client::Transport& t) : transport(t) {}

    std::string cfgFile;         // --config
    std::string serverOverride;  // --server
    config::Config cfg;          // the configuration in use, loaded by the pre-run step
    client::Transport& transport = client::networkTransport();
    term::LineReader terminal{STDIN_FILENO};
};

// The session the shell was handed. Any other App is a fault of the program, which then
// stops at once.
Session& session(cli::App& app);

// What a handler hands its execute function: the run's configuration, transport and
// terminal, and the context's streams.
Services services(const cli::Context& ctx);

}  // namespace orvex::commands
