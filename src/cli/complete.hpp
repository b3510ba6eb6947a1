#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/command.hpp"

namespace orvex::cli {

// What the shell should do besides offering the listed choices; bits that the
// completion scripts test.
enum CompletionDirective : int {
    kCompDefault = 0,     // also offer file names
    kCompError = 1,       // offer nothing
    kCompNoSpace = 2,     // no space after the choice
    kCompNoFileComp = 4,  // never fall back to file names
};

// The reply of `__complete <words...> <partial word>`: one "choice\tdescription" line
// per choice (without descriptions: just the choice), then ":<directive>".
std::string completionReply(const Command& root, const std::vector<std::string>& words,
                            bool descriptions);

// The script that `completion <shell>` prints; empty for an unknown shell.
std::string completionScript(std::string_view shell, std::string_view program, bool descriptions);

// The `completion` group with one subcommand per shell, and the hidden `__complete`.
Command completionCommand(const std::string& rootName);
Command completeCommand();

}  // namespace orvex::cli
