#pragma once

#include <optional>
#include <string>

#include "cli/command.hpp"
#include "config/config.hpp"

namespace orvex::commands {

// What one run shares between the pre-run step and the handler.
struct Session : cli::App {
    std::string cfgFile;                // --config
    std::string serverOverride;         // --server
    std::optional<config::Config> cfg;  // set by the pre-run step

    // Where a command writes the configuration back.
    std::string savePath() const { return cfgFile.empty() ? config::DefaultPath() : cfgFile; }
};

// The session of the run a handler belongs to: the shell is always handed a Session.
inline Session& session(const cli::Context& ctx) { return static_cast<Session&>(ctx.app); }

// The configuration the pre-run step loaded, --server applied; the defaults if it has
// not run (handlers called outside the shell).
inline config::Config configInEffect(const cli::Context& ctx) {
    return session(ctx).cfg.value_or(config::defaultConfig());
}

}  // namespace orvex::commands
