/*
 * Holds the zsh completion script as a template whose marks completionScript() fills in. The
 * script's function asks the program for choices, checks the directive on the last line, and hands
 * the choices to _describe. With no choices it offers file names, unless bit 4 is set.
 */
#include "cli/completion_scripts.hpp"

namespace orvex::cli {

namespace {

// #compdef has to open the very first line, where compinit looks for it, so no newline may slip in
// after the opening parenthesis. The ZSH delimiter is needed because the text itself contains a
// parenthesis followed by a double quote, which would end a plain raw string.
constexpr std::string_view kZsh = R"ZSH(#compdef @NAME@
# zsh completion for @NAME@
#
# Load it with "source <(@NAME@ completion zsh)" after compinit, or save it as the
# file _@NAME@ in a directory of $fpath.

_@FUNC@() {
    local reply directive line choice description
    local -a args lines choices compadd_options

    # The words before the cursor with their quoting removed ((Q) expands nothing),
    # then the part of the current word before the cursor.
    args=("${(@Q)words[2,CURRENT-1]}")
    reply=$(@PROGRAM@ @COMPLETE@ "${args[@]}" "$PREFIX" 2>/dev/null) || return 1

    # The last line is the directive, a bit set: 1 offer nothing, 2 no space after
    # the choice, 4 no file names. Anything else means the program failed.
    lines=("${(@f)reply}")
    directive=${lines[-1]}
    [[ $directive == :<-> ]] || return 1
    directive=${directive#:}
    (( directive & 1 )) && return 1
    (( directive & 2 )) && compadd_options=(-S '')

    for line in "${(@)lines[1,-2]}"; do
        [[ -n $line ]] || continue
        choice=${line%%$'\t'*}
        description=
        [[ $line == *$'\t'* ]] && description=${line#*$'\t'}
        # _describe reads "choice:description", so a colon in the choice is escaped.
        choices+=("${choice//:/\\:}${description:+:$description}")
    done

    if (( ${#choices} )); then
        _describe -t @FUNC@-choices 'completions' choices "${compadd_options[@]}"
    elif (( ! (directive & 4) )); then
        _files
    else
        return 1
    fi
}

# Found in $fpath, this file is the body of the function _@NAME@ and runs at the
# first completion; sourced, it registers the function with compdef.
if [[ ${funcstack[1]} == _@PROGRAM@ ]]; then
    _@FUNC@ "$@"
else
    compdef _@FUNC@ @PROGRAM@
fi
)ZSH";

}  // namespace

// The view points at a constant of static storage, so it stays valid throughout the run.
std::string_view zshCompletionTemplate() { return kZsh; }

}  // namespace orvex::cli
