#!/usr/bin/env bash
# Loads the fish completion script into a real fish and asks fish's own completion
# machinery (complete -C) for the choices of command lines; fish prints each choice
# with its description after a tab.

source "$(dirname "$0")/lib.sh"
require_shell fish

# fish_complete SCRIPT LINE...: for each line, "=== <line>" and what fish offers.
fish_complete() {
    local script=$1
    shift
    timeout 20 fish --no-config -c '
        source $argv[1]
        for line in $argv[2..-1]
            echo "=== $line"
            complete -C $line
        end
    ' "$script" "$@" || echo "fish failed: $?"
}

section() {  # report line
    awk -v head="=== $2" '$0 == head { on = 1; next } /^=== / { on = 0 } on' <<<"$1"
}

# The choices fish offers for a line, without descriptions, sorted, joined by spaces.
offered() {  # report line
    section "$1" "$2" | cut -f1 | sort | tr '\n' ' ' | sed 's/ $//'
}

SCRIPT=$(script_file fish)
SCRIPT_NODESC=$(script_file fish --no-descriptions)

mapfile -t cases < <(real_cases)
lines=()
for c in "${cases[@]}"; do
    lines+=("${c%%|*}")
done
report=$(fish_complete "$SCRIPT" "${lines[@]}" 'orvex v' 'orvex swarm run s --ssh-key v')
for c in "${cases[@]}"; do
    check "fish: '${c%%|*}'" "${c#*|}" "$(offered "$report" "${c%%|*}")"
done

section=$(section "$report" 'orvex v')
for want in verify version vm; do
    check_has "fish: 'orvex v' offers $want" "$want" "$(cut -f1 <<<"$section")"
done
check_lacks "fish: 'orvex v' offers only words starting with v" '^[^v]' "$section"
check_has "fish: descriptions after a tab" $'version\tPrint version information' "$section"
check "fish: file names for a flag's value" "vfile.txt" \
    "$(offered "$report" 'orvex swarm run s --ssh-key v')"

report=$(fish_complete "$SCRIPT_NODESC" 'orvex v')
check "fish --no-descriptions: 'orvex v'" "verify version vm" "$(offered "$report" 'orvex v')"
check_lacks "fish --no-descriptions: no descriptions" $'\t' "$(section "$report" 'orvex v')"

# Replies the real program never gives, from the fake, one partial word each; the
# current directory holds vfile.txt and wfile.txt. "name|partial|reply|status|want"
# with the choices wanted. Fish has no way to leave out the space after one choice,
# so directive 2 changes nothing there.
fake_cases=(
    "directive 1 offers nothing|a|aone\tfirst\natwo\tsecond\n:1\n|0|"
    "directive 2 offers the choice|b|bonly\tthe only one\n:2\n|0|bonly"
    "directive 0 offers file names|v|:0\n|0|vfile.txt"
    "directive 4 offers no file names|w|:4\n|0|"
    "a failing program offers nothing|x|xone\n:0\n|1|"
    "a reply without directive offers nothing|y|yone\n|0|"
)
lines=()
for c in "${fake_cases[@]}"; do
    IFS='|' read -r name word reply status want <<<"$c"
    fake_reply "$reply" "$status" "$word"
    lines+=("orvex $word")
done
# Typed words reach the program without their quoting, and nothing in them runs.
fake_reply ':4\n' 0 z
typed="orvex '(touch pwned1)' \"\$(touch pwned2)\" a\\ b \$HOME it\\'s z"
report=$(with_fake fish_complete "$SCRIPT" "${lines[@]}" "$typed")
for c in "${fake_cases[@]}"; do
    IFS='|' read -r name word reply status want <<<"$c"
    check "fish: $name" "$want" "$(offered "$report" "orvex $word")"
done
check "fish: typed words reach the program unquoted" \
    "$(printf '%s\n' __complete '(touch pwned1)' '$(touch pwned2)' 'a b' '$HOME' "it's" z)" \
    "$(fake_args)"
check "fish: typed words are not run" "" "$(ls pwned* 2>/dev/null)"

with_fake fish_complete "$SCRIPT_NODESC" 'orvex vm ' >/dev/null
check "fish: --no-descriptions asks __completeNoDesc" "$(printf '%s\n' __completeNoDesc vm '')" "$(fake_args)"

finish
