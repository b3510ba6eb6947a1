#!/usr/bin/env bash
# Loads the zsh completion script into a real interactive zsh (sourced after
# compinit, and found in $fpath), types command lines, presses TAB and reads what
# zsh listed and inserted; zsh_driver.zsh does the typing.

source "$(dirname "$0")/lib.sh"
require_shell zsh
DRIVER=$TEST_DIR/zsh_driver.zsh

# zsh_complete MODE FILE LINE...: the driver's report.
zsh_complete() {
    timeout 90 zsh -f "$DRIVER" "$@" || echo "driver failed: $?"
}

# The part of a report about one line.
section() {  # report line
    awk -v head="=== $2" '$0 == head { on = 1; next } /^=== / { on = 0 } on' <<<"$1"
}

# What zsh offered for a line, sorted and joined by spaces: the names in its listing,
# or the word it inserted when there was just one choice.
offered() {  # report line
    local part listed buffer
    part=$(section "$1" "$2")
    listed=$(sed -n 's/^list //p' <<<"$part")
    buffer=$(sed -n 's/^buffer //p' <<<"$part")
    if [[ -n $listed ]]; then
        # "name -- description" lines, or several names to a line without descriptions.
        awk '/ -- / { print $1; next } { for (i = 1; i <= NF; i++) print $i }' <<<"$listed" |
            sort | tr '\n' ' ' | sed 's/ $//'
    elif [[ $buffer != "$2" ]]; then
        buffer=${buffer% }
        echo "${buffer##* }"
    fi
}

buffer_after() {  # report line
    section "$1" "$2" | sed -n 's/^buffer //p'
}

SCRIPT=$(script_file zsh)
SCRIPT_NODESC=$(script_file zsh --no-descriptions)
FPATH_DIR=$SCRATCH/zfunc
mkdir -p "$FPATH_DIR"
cp "$SCRIPT" "$FPATH_DIR/_orvex"

mapfile -t cases < <(real_cases)
lines=()
for c in "${cases[@]}"; do
    lines+=("${c%%|*}")
done
report=$(zsh_complete source "$SCRIPT" "${lines[@]}" 'orvex v' 'orvex swarm run s --ssh-key v')
for c in "${cases[@]}"; do
    check "zsh: '${c%%|*}'" "${c#*|}" "$(offered "$report" "${c%%|*}")"
done
check "zsh: nothing inserted after 'orvex version '" "orvex version " "$(buffer_after "$report" 'orvex version ')"

offers=$(offered "$report" 'orvex v')
for want in verify version vm; do
    check_has "zsh: 'orvex v' offers $want" "$want" "$(tr ' ' '\n' <<<"$offers")"
done
check_lacks "zsh: 'orvex v' offers only words starting with v" '^[^v]' "$(tr ' ' '\n' <<<"$offers")"
check_has "zsh: the listing shows descriptions" "list version  -- Print version information" \
    "$(section "$report" 'orvex v' | sed -E 's/^list version +/list version  /')"
check "zsh: file names for a flag's value" "orvex swarm run s --ssh-key vfile.txt " \
    "$(buffer_after "$report" 'orvex swarm run s --ssh-key v')"

report=$(zsh_complete source "$SCRIPT_NODESC" 'orvex v')
check "zsh --no-descriptions: 'orvex v'" "verify version vm" "$(offered "$report" 'orvex v')"
check_lacks "zsh --no-descriptions: no descriptions" ' -- ' "$(section "$report" 'orvex v')"

report=$(zsh_complete fpath "$FPATH_DIR" 'orvex v' 'orvex vm sh' 'orvex vms l')
check_has "zsh from fpath: descriptions" "list version  -- Print version information" \
    "$(section "$report" 'orvex v' | sed -E 's/^list version +/list version  /')"
check "zsh from fpath: 'orvex vm sh'" "show" "$(offered "$report" 'orvex vm sh')"
check "zsh from fpath: 'orvex vms l'" "list" "$(offered "$report" 'orvex vms l')"

# Replies the real program never gives, from the fake, one partial word each; the
# current directory holds vfile.txt and wfile.txt. "name|partial|reply|status|want"
# with the command line wanted after the TAB.
fake_cases=(
    "directive 1 offers nothing|a|aone\tfirst\natwo\tsecond\n:1\n|0|orvex a"
    "directive 2 adds no space|b|bonly\tthe only one\n:2\n|0|orvex bonly"
    "directive 0 offers file names|v|:0\n|0|orvex vfile.txt "
    "directive 4 offers no file names|w|:4\n|0|orvex w"
    "a failing program offers nothing|x|xone\n:0\n|1|orvex x"
    "a reply without directive offers nothing|y|yone\n|0|orvex y"
)
lines=()
for c in "${fake_cases[@]}"; do
    IFS='|' read -r name word reply status want <<<"$c"
    fake_reply "$reply" "$status" "$word"
    lines+=("orvex $word")
done
# Typed words reach the program without their quoting, and nothing in them runs.
fake_reply ':4\n' 0 z
typed="orvex '\$(touch pwned1)' \"\\\`touch pwned2\\\`\" a\\ b \\\$HOME it\\'s z"
report=$(with_fake zsh_complete source "$SCRIPT" "${lines[@]}" "$typed")
for c in "${fake_cases[@]}"; do
    IFS='|' read -r name word reply status want <<<"$c"
    check "zsh: $name" "$want" "$(buffer_after "$report" "orvex $word")"
    check_lacks "zsh: $name (listing)" '^list ' "$(section "$report" "orvex $word")"
done
check "zsh: typed words reach the program unquoted" \
    "$(printf '%s\n' __complete '$(touch pwned1)' '`touch pwned2`' 'a b' '$HOME' "it's" z)" \
    "$(fake_args)"
check "zsh: typed words are not run" "" "$(ls pwned* 2>/dev/null)"

# Choices that share a start beyond the typed word: zsh inserts that start and, as
# the driver sets it up, still lists them all (random IDs share a first digit often).
fake_reply 'sa-1\tone\nsa-2\ttwo\n:4\n' 0 s
report=$(with_fake zsh_complete source "$SCRIPT" 'orvex s')
check "zsh: choices sharing a start are listed" "sa-1 sa-2" "$(offered "$report" 'orvex s')"
check "zsh: their shared start is inserted" "orvex sa-" "$(buffer_after "$report" 'orvex s')"

with_fake zsh_complete source "$SCRIPT_NODESC" 'orvex vm ' >/dev/null
check "zsh: --no-descriptions asks __completeNoDesc" "$(printf '%s\n' __completeNoDesc vm '')" "$(fake_args)"

finish
