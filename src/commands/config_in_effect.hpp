#pragma once

#include "cli/command.hpp"
#include "commands/session.hpp"
#include "config/config.hpp"

namespace orvex::commands {

// The configuration the pre-run step loaded, --server applied; the defaults if it has
// not run (handlers called outside the shell).
inline config::Config configInEffect(const cli::Context& ctx) {
    return session(ctx).cfg.value_or(config::defaultConfig());
}

}  // namespace orvex::commands
