#pragma once

#include <optional>
#include <string>

#include "config/config.hpp"

namespace orvex::cli {

// What one run shares between the shell, the pre-run step and the handler.
struct Session {
    std::string cfgFile;         // --config
    std::string serverOverride;  // --server
    std::optional<config::Config> cfg;  // set by the pre-run step

    // Where a command writes the configuration back.
    std::string savePath() const { return cfgFile.empty() ? config::DefaultPath() : cfgFile; }
};

}  // namespace orvex::cli
