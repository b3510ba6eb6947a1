#pragma once

#include <string>

#include "cli/command.hpp"

namespace orvex::cli {

// The text of -h/--help and `orvex help <command>`: the long (or short) help, then usage.
std::string helpText(const Command& cmd);

// "Usage:" and the sections below it, ending in a newline.
std::string usageText(const Command& cmd);

// "\n\nDid you mean this?\n\t<name>\n..." for a mistyped subcommand of cmd, or "".
std::string suggestionBlock(const Command& cmd, const std::string& typed);

}  // namespace orvex::cli
