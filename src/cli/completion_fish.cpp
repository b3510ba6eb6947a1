/*
 * Holds the fish completion script as a template whose @...@ placeholders must be filled in before
 * fish loads it. The script passes the words before the cursor to the program and prints its
 * choices, or file paths when there are none and the directive allows them.
 */
#include "cli/completion_scripts.hpp"

namespace orvex::cli {

namespace {

// Registration uses -f, which turns off fish's own file names, so the function must call
// __fish_complete_path itself. The preceding -e drops earlier registrations when the script is
// loaded again.
constexpr std::string_view kFish = R"FISH(# fish completion for @NAME@
#
# Load it with "@NAME@ completion fish | source", or save it as
# ~/.config/fish/completions/@NAME@.fish.

# Prints one "choice<TAB>description" line per choice; fish shows the description.
function __@FUNC@_complete
    # The words before the cursor without their quoting, less the program's name;
    # then the part of the current word before the cursor.
    set -l args (commandline -opc)
    set -e args[1]
    set -l current (commandline -ct)
    set -l reply (@PROGRAM@ @COMPLETE@ $args $current 2>/dev/null)
    or return

    # The last line is the directive, a bit set: 1 offer nothing, 2 no space after
    # the choice (fish has no way to ask for that per choice), 4 no file names.
    string match -qr '^:[0-9]+$' -- $reply[-1]
    or return
    set -l directive (string sub -s 2 -- $reply[-1])
    set -e reply[-1]
    if test (math "bitand($directive, 1)") -ne 0
        return
    end

    if set -q reply[1]
        printf '%s\n' $reply
    else if test (math "bitand($directive, 4)") -eq 0
        __fish_complete_path $current
    end
end

complete -c @PROGRAM@ -e
complete -c @PROGRAM@ -f -a '(__@FUNC@_complete)'
)FISH";

}  // namespace

std::string_view fishCompletionTemplate() { return kFish; }

}  // namespace orvex::cli
