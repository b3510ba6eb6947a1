#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/command.hpp"

namespace orvex::cli {

// The fields of the .TH line that every page of one program shares.
struct ManHeader {
    std::string date;    // "2026-12-16"
    std::string source;  // "orvex 0.1.0"
    std::string manual;  // "Orvex Manual"
};

// The commands that get a page: every one a user can run or list (not hidden, with a
// handler or subcommands), in tree order, the root first.
std::vector<const Command*> manPageCommands(const Command& root);

// The page's name, which is also its NAME entry and its file name before ".1":
// "orvex-vm-list" for `orvex vm list`.
std::string manPageName(const Command& cmd);

// The section 1 page of a linked command in man(7) macros, built from its texts and flags
// the way its --help shows them.
std::string manPage(const Command& cmd, const ManHeader& header);

// Text for a roff text line, printed as given: backslashes, hyphens, quotes and characters
// beyond ASCII become escapes, and a line that would start with a control character gets a
// zero-width guard in front.
std::string roffText(std::string_view text);

}  // namespace orvex::cli
