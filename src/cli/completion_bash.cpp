#include "cli/completion_scripts.hpp"

namespace orvex::cli {

namespace {

constexpr std::string_view kBash = R"BASH(# bash completion for @NAME@
#
# Load it with "source <(@NAME@ completion bash)". It works on its own, and uses
# the bash-completion package's word splitting when that package is loaded.

# Sets cur, words and cword of the caller from COMP_WORDS, like bash-completion's
# _get_comp_words_by_ref does.
__@FUNC@_get_words() {
    words=("${COMP_WORDS[@]}")
    cword=$COMP_CWORD
    cur=${COMP_WORDS[COMP_CWORD]}
    # Readline replaces only the part of the word before the cursor.
    local before=${COMP_LINE:0:COMP_POINT}
    while [[ -n $cur && $before != *"$cur" ]]; do
        cur=${cur%?}
    done
}

# Fills COMPREPLY with "choice  (description)" entries from the caller's choices and
# descriptions. Readline prints such entries as they are, so they serve only for a
# listing of several choices, never for one choice that gets inserted.
__@FUNC@_describe() {
    local i width=0 room entry description
    for i in "${!choices[@]}"; do
        if (( ${#choices[i]} > width )); then
            width=${#choices[i]}
        fi
    done
    room=$(( ${COLUMNS:-80} - width - 5 ))
    COMPREPLY=()
    for i in "${!choices[@]}"; do
        description=${descriptions[i]}
        if [[ -z $description ]] || (( room < 8 )); then
            COMPREPLY+=("${choices[i]}")
            continue
        fi
        if (( ${#description} > room )); then
            description="${description:0:room-3}..."
        fi
        printf -v entry '%-*s  (%s)' "$width" "${choices[i]}" "$description"
        COMPREPLY+=("$entry")
    done
}

__@FUNC@_complete() {
    local cur words cword
    if declare -F _get_comp_words_by_ref >/dev/null; then
        _get_comp_words_by_ref cur words cword
    else
        __@FUNC@_get_words
    fi

    # The typed words are passed as arguments; nothing here goes through eval.
    local reply
    reply=$(@PROGRAM@ @COMPLETE@ "${words[@]:1:cword-1}" "$cur" 2>/dev/null) || reply=""

    # The last line is the directive, a bit set: 1 offer nothing, 2 no space after
    # the choice, 4 no file names. Anything else means the program failed.
    local -a lines
    mapfile -t lines <<<"$reply"
    local directive=1
    if [[ ${lines[-1]} =~ ^:([0-9]+)$ ]]; then
        directive=${BASH_REMATCH[1]}
        unset 'lines[-1]'
    fi

    COMPREPLY=()
    if (( directive & 1 )); then
        compopt +o default
        return 0
    fi
    if (( directive & 2 )); then
        compopt -o nospace
    fi
    if (( directive & 4 )); then
        compopt +o default
    fi

    local line
    local -a choices=() descriptions=()
    for line in "${lines[@]}"; do
        if [[ -z $line ]]; then
            continue
        fi
        choices+=("${line%%$'\t'*}")
        if [[ $line == *$'\t'* ]]; then
            descriptions+=("${line#*$'\t'}")
        else
            descriptions+=("")
        fi
    done

    # COMP_TYPE 63 ('?'), 33 ('!') and 64 ('@') are the listings.
    case ${COMP_TYPE-} in
        33 | 63 | 64)
            if (( ${#choices[@]} > 1 )); then
                __@FUNC@_describe
                return 0
            fi
            ;;
    esac
    COMPREPLY=("${choices[@]}")
}

complete -o default -F __@FUNC@_complete @PROGRAM@
)BASH";

}  // namespace

std::string_view bashCompletionTemplate() { return kBash; }

}  // namespace orvex::cli
