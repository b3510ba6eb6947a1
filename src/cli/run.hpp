#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "base/error.hpp"
#include "cli/command.hpp"

namespace orvex::cli {

// Runs one command line: find the command, parse its options, answer --help, check
// the argument rule, run the root's pre-run step, check required flags, run the
// handler. A failure is shown on err ("Error: ..." and the usage) and returned.
Result<> execute(const Command& root, const std::vector<std::string>& args, App& app,
                 std::ostream& out, std::ostream& err, std::istream& in);

}  // namespace orvex::cli
