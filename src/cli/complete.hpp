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

// How one completion runs: with descriptions or not, and the program behind the shell
// that completers are handed.
struct Completion {
    bool descriptions = true;
    App& app;
};

// The reply of `__complete <words...> <partial word>`: one "choice\tdescription" line
// per choice (without descriptions: just the choice), then ":<directive>". Choices come
// from the tree (commands, options) or from the completer of the argument or option
// value being completed. Only positions that exist are completed; a file argument or
// option value gets kCompDefault, every other word kCompNoFileComp. A completer that is
// still busy when the completion has had 800 ms of its own time (time the machine spends
// on other work does not count) ends the process with the directive alone.
std::string completionReply(const Command& root, const std::vector<std::string>& words,
                            const Completion& how);

// The script that `completion <shell>` prints; empty for an unknown shell.
std::string completionScript(std::string_view shell, std::string_view program, bool descriptions);

// The `completion` group with one subcommand per shell, and the hidden `__complete`.
Command completionCommand(const std::string& rootName);
Command completeCommand();

}  // namespace orvex::cli
