#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/command.hpp"

// The command tree: the root and its table of groups.
namespace orvex::commands {

// A group under the root: a command of the root with everything below it, built by its
// builder in the file of the group. A line that names a group builds that group alone
// (the whole tree puts every help text and flag of the program on the heap, and a run
// needs one branch of it), so the row also holds the words that name the group; the
// unit tests hold them to what the builder returns.
struct Group {
    std::string_view name;
    std::string_view alias;  // empty: none
    cli::Command (*build)();

    bool isNamed(std::string_view word) const {
        return word == name || (!alias.empty() && word == alias);
    }
};

// The groups in the order of the listings: adding a group adds one row here.
std::span<const Group> groups();

// The whole tree: the root with every group and the shell's own commands. The caller
// links it (cli::link) where it will stay.
cli::Command rootCommand();

// The tree a command line needs: the root with only the group the line names, or the
// whole tree when it names none (the root itself, help, completion, a mistyped name).
// Linked the same way as the whole tree.
cli::Command rootCommandFor(const std::vector<std::string>& args);

}  // namespace orvex::commands
