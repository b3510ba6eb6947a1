/*
 * Holds the bash completion script as a template, with @NAME@, @FUNC@, @PROGRAM@ and @COMPLETE@
 * still to be filled in. Once loaded, the script rebuilds the words up to the cursor, runs the
 * program with them, splits the directive off the end of the reply and turns the remaining lines
 * into COMPREPLY. The helper functions work on the locals of __@FUNC@_complete through bash's
 * dynamic scoping, so renaming a variable such as words or choices means changing both sides.
 */
#include "cli/completion_scripts.hpp"

namespace orvex::cli {

namespace {

// For "orvex vm --tier=d", the pieces "--tier", "=" and "d" touch, so words becomes orvex, vm,
// --tier=d and cword is 2. The program gets "vm" and "--tier=d"; for a reply of "--tier=dev", kept
// is "--tier=" and only "dev" is inserted. An empty reply still gives mapfile one empty line, so
// lines[-1] exists, and directive stays 1. With 80 columns and a widest choice of 6, room is 69: a
// longer description keeps 66 characters plus "...". The raw string needs its BASH delimiter
// because the script itself contains a parenthesis followed by a quote.
constexpr std::string_view kBash = R"BASH(# bash completion for @NAME@
#
# Load it with "source <(@NAME@ completion bash)". It works on its own, and uses
# the bash-completion package's word splitting when that package is loaded.

# Sets cur, words and cword of the caller from COMP_WORDS, like bash-completion's
# _get_comp_words_by_ref -n =: does. Readline splits "--tier=dev" into "--tier", "="
# and "dev"; the program must see the one word that the command will get, so pieces
# that touch at a "=" or ":" are joined again.
__@FUNC@_get_words() {
    # Readline replaces only the part of the word before the cursor.
    local line=${COMP_LINE:0:COMP_POINT} i piece joined
    words=()
    for ((i = 0; i <= COMP_CWORD; i++)); do
        piece=${COMP_WORDS[i]}
        joined=0
        if [[ $line == [[:space:]]* ]]; then
            line=${line#"${line%%[![:space:]]*}"}
        elif (( ${#words[@]} > 0 )) && [[ $piece == [=:]* || ${words[-1]} == *[=:] ]]; then
            joined=1
        fi
        if [[ $line == "$piece"* ]]; then
            line=${line:${#piece}}
        elif [[ $piece == "$line"* ]]; then
            piece=$line
            line=
        fi
        if (( joined )); then
            words[-1]+=$piece
        else
            words+=("$piece")
        fi
    done
    cword=$(( ${#words[@]} - 1 ))
    cur=${words[cword]}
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
        _get_comp_words_by_ref -n =: cur words cword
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

    # Readline replaces only the text after the last "=" or ":" of the word that is a
    # word break for it: a choice for "--tier=d" is inserted without its "--tier=".
    local breaks=${COMP_WORDBREAKS-} kept=
    breaks=${breaks//[^=:]/}
    if [[ -n $breaks && $cur == *[$breaks]* ]]; then
        kept=${cur%"${cur##*[$breaks]}"}
    fi

    # Readline inserts a choice as it stands, and bash then parses it: each one is
    # quoted so that it is only ever one literal word. A choice listed twice counts
    # once, so that the common start of several choices that readline inserts never
    # reaches into a description.
    local line choice
    local -a choices=() descriptions=()
    local -A seen=()
    for line in "${lines[@]}"; do
        choice=${line%%$'\t'*}
        if [[ $choice != "$kept"?* || -n ${seen["$choice"]-} ]]; then
            continue
        fi
        seen["$choice"]=1
        printf -v choice '%q' "${choice#"$kept"}"
        choices+=("$choice")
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

// The view refers to a string literal, so it stays valid for the whole run and the caller has
// nothing to free. The placeholders are still in the text, which bash cannot use until they are
// replaced.
std::string_view bashCompletionTemplate() { return kBash; }

}  // namespace orvex::cli
