#pragma once

#include <string>
#include <vector>

#include "base/error.hpp"
#include "cli/command.hpp"

namespace orvex::cli {

// The command a line names, and the line without the words that named it.
struct Found {
    const Command* command = nullptr;
    std::vector<std::string> rest;
    std::string calledAs;  // the word that named the command: its name or an alias
};

// Follows the words that are not options from the root down the tree. An option's
// value is skipped with it; an unknown option is taken to carry a value, so that a
// subcommand's own options may stand before its name.
Found findCommand(const Command& root, const std::vector<std::string>& args);

// The words of a line that are neither options nor their values, up to "--".
std::vector<std::string> commandWords(const Command& cmd, const std::vector<std::string>& args);

struct Parsed {
    FlagValues flags;
    std::vector<std::string> positional;
};

// Parses the options of cmd anywhere on the line; "--" ends them.
Result<Parsed> parseFlags(const Command& cmd, const std::vector<std::string>& args);

// The argument rule's message, or nothing.
Result<> checkArgs(const Command& cmd, const std::vector<std::string>& positional);

// "required flag(s) ... not set", or nothing.
Result<> checkRequired(const Command& cmd, const FlagValues& flags);

}  // namespace orvex::cli
