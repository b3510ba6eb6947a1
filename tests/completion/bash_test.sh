#!/usr/bin/env bash
# Loads the bash completion script into a real bash and calls the function it
# registers the way readline does: with COMP_WORDS, COMP_CWORD, COMP_LINE,
# COMP_POINT and COMP_TYPE set; then reads COMPREPLY. Runs once on its own and once
# more with the bash-completion package loaded, where that is installed.

source "$(dirname "$0")/lib.sh"
require_shell bash

# bash_complete SCRIPT PRELOAD COMP_TYPE WORD...: prints "compopt <options>" for each
# compopt call, then "reply <entry>" for each COMPREPLY entry. The cursor stands at
# the end of the line, or at $POINT when set; COMP_LINE is the words joined by spaces,
# or $LINE when set (readline splits a word at "=" and ":" without a space).
bash_complete() {
    local script=$1 preload=$2 type=$3
    shift 3
    timeout 20 bash --norc --noprofile -c '
        preload=$1 script=$2 type=$3 point=$4 line=$5
        shift 5
        if [[ -n $preload ]]; then
            source "$preload"
        fi
        source "$script"
        # compopt works only while readline runs a completion; record the calls.
        compopt() { echo "compopt $*"; }
        [[ $(complete -p orvex) =~ -F\ ([^ ]+) ]] || exit 1
        function=${BASH_REMATCH[1]}
        COMP_WORDS=("$@")
        COMP_CWORD=$(($# - 1))
        COMP_LINE=${line:-$*}
        COMP_POINT=${point:-${#COMP_LINE}}
        COMP_TYPE=$type
        COMPREPLY=()
        "$function" "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
        for entry in "${COMPREPLY[@]}"; do
            echo "reply $entry"
        done
    ' bash "$preload" "$script" "$type" "${POINT:-}" "${LINE:-}" "$@"
}

# The replies of an output, sorted and joined by spaces.
replies() {
    sed -n 's/^reply //p' <<<"$1" | sort | tr '\n' ' ' | sed 's/ $//'
}

# The words of a typed line; a line ending in a space ends in an empty word.
words_of() {
    local -a words
    read -ra words <<<"$1"
    if [[ $1 == *" " ]]; then
        words+=("")
    fi
    printf '%s\0' "${words[@]}"
}

SCRIPT=$(script_file bash)
SCRIPT_NODESC=$(script_file bash --no-descriptions)

run_real_cases() {  # preload label
    local preload=$1 label=$2 out line want
    local -a words

    while IFS='|' read -r line want; do
        mapfile -d '' -t words < <(words_of "$line")
        out=$(bash_complete "$SCRIPT" "$preload" 9 "${words[@]}")
        check "$label: '$line'" "$want" "$(replies "$out")"
    done < <(real_cases)
    out=$(bash_complete "$SCRIPT" "$preload" 9 orvex version "")
    check_has "$label: no file names after 'orvex version '" "compopt +o default" "$out"

    out=$(bash_complete "$SCRIPT" "$preload" 9 orvex v)
    for want in verify version vm; do
        check_has "$label: 'orvex v' offers $want" "reply $want" "$out"
    done
    check_lacks "$label: 'orvex v' offers only words starting with v" '^reply [^v]' "$out"

    # The value of --ssh-key is a file: readline's file names stay on.
    out=$(bash_complete "$SCRIPT" "$preload" 9 orvex swarm run s --ssh-key v)
    check "$label: file names for a flag's value" "" "$out"

    # Only the part of the word before the cursor counts: "v|m" completes "v".
    out=$(POINT=7 bash_complete "$SCRIPT" "$preload" 9 orvex vm)
    check "$label: cursor inside a word" "$(replies "$(bash_complete "$SCRIPT" "$preload" 9 orvex v)")" \
        "$(replies "$out")"
    check_has "$label: cursor inside a word offers version" "reply version" "$out"

    # A listing (COMP_TYPE 63, the second TAB) shows the descriptions; one choice,
    # which readline inserts, never carries one.
    out=$(bash_complete "$SCRIPT" "$preload" 63 orvex v)
    check_has "$label: listing with descriptions" "reply version  (Print version information)" "$out"
    out=$(bash_complete "$SCRIPT" "$preload" 63 orvex vm sh)
    check "$label: a single choice has no description" "show" "$(replies "$out")"
    out=$(bash_complete "$SCRIPT_NODESC" "$preload" 63 orvex v)
    check_has "$label: listing without descriptions" "reply version" "$out"
    check_lacks "$label: no descriptions with --no-descriptions" '\(' "$out"
}

run_fake_cases() {
    local out

    fake_reply 'vone\tfirst\nvtwo\tsecond\n:1\n'
    out=$(with_fake bash_complete "$SCRIPT" "" 9 orvex v)
    check "directive 1 offers nothing" "compopt +o default" "$out"

    fake_reply 'vonly\tthe only one\n:2\n'
    out=$(with_fake bash_complete "$SCRIPT" "" 9 orvex v)
    check "directive 2 asks for no space" $'compopt -o nospace\nreply vonly' "$out"

    fake_reply ':4\n'
    out=$(with_fake bash_complete "$SCRIPT" "" 9 orvex v)
    check "directive 4 turns file names off" "compopt +o default" "$out"

    fake_reply ':0\n'
    out=$(with_fake bash_complete "$SCRIPT" "" 9 orvex v)
    check "directive 0 leaves file names on" "" "$out"

    fake_reply 'vone\n' 1
    out=$(with_fake bash_complete "$SCRIPT" "" 9 orvex v)
    check "a failing program offers nothing" "compopt +o default" "$out"

    fake_reply 'vone\nno directive\n'
    out=$(with_fake bash_complete "$SCRIPT" "" 9 orvex v)
    check "a reply without directive offers nothing" "compopt +o default" "$out"

    # Typed words reach the program as they are, and nothing in them runs.
    fake_reply ':4\n'
    out=$(with_fake bash_complete "$SCRIPT" "" 9 orvex '$(touch pwned1)' '`touch pwned2`' \
        'a b' "it's" '"q' '$HOME' '')
    check "typed words reach the program unchanged" \
        "$(printf '%s\n' __complete '$(touch pwned1)' '`touch pwned2`' 'a b' "it's" '"q' '$HOME' '')" \
        "$(fake_args)"
    check "typed words are not run" "" "$(ls pwned* 2>/dev/null)"

    out=$(with_fake bash_complete "$SCRIPT_NODESC" "" 9 orvex vm "")
    check "--no-descriptions asks __completeNoDesc" "$(printf '%s\n' __completeNoDesc vm '')" "$(fake_args)"
}

# Readline splits "--tier=d" into three words (and "--tier=" into two, the last one
# "="); the program must get the one word the command would get, and readline inserts
# only what follows the "=" (or ":").
# "line|COMP_WORDS after orvex|reply|words the program gets|choices inserted"
split_cases=(
    "orvex vm spawn --tier=d|vm spawn --tier = d|--tier=dev\n--tier=dev-plus\n:4\n|vm spawn --tier=d|dev dev-plus"
    "orvex vm spawn --tier=|vm spawn --tier =|--tier=dev\n--tier=nano\n:4\n|vm spawn --tier=|dev nano"
    "orvex x --a=b:c|x --a = b : c|--a=b:cd\n:4\n|x --a=b:c|cd"
    "orvex x --a=b --c d|x --a = b --c d|dd\n:4\n|x --a=b --c d|dd"
    "orvex x a=|x a =|a=1\nb=2\n:4\n|x a=|1"
)

run_split_cases() {  # preload label
    local preload=$1 label=$2 c line split reply want_args want out
    local -a words
    for c in "${split_cases[@]}"; do
        IFS='|' read -r line split reply want_args want <<<"$c"
        read -ra words <<<"$split"
        fake_reply "$reply"
        out=$(LINE=$line with_fake bash_complete "$SCRIPT" "$preload" 9 orvex "${words[@]}")
        check "$label: '$line' reaches the program as one word" \
            "$(printf '%s\n' __complete $want_args)" \
            "$(fake_args)"
        check "$label: '$line' inserts what follows the break" "$want" "$(replies "$out")"
    done
}

run_real_cases "" "bash"
run_split_cases "" "bash"
if [[ -r /usr/share/bash-completion/bash_completion ]]; then
    run_real_cases /usr/share/bash-completion/bash_completion "bash with bash-completion"
    run_split_cases /usr/share/bash-completion/bash_completion "bash with bash-completion"
else
    echo "skip bash-completion is not installed"
fi
run_fake_cases
finish
