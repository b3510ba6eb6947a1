#pragma once

#include "cli/command.hpp"
#include "config/config.hpp"

namespace orvex::commands {

// The configuration the pre-run step loaded, --server applied; the defaults if it has
// not run (handlers called outside the shell).
inline config::Config configInEffect(const cli::Context& ctx) {
    return ctx.session.cfg.value_or(config::defaultConfig());
}

}  // namespace orvex::commands
