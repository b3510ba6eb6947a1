#!/usr/bin/env bash
# Completion choices that a shell would parse, typed into real interactive shells (bash
# on its own, bash with the bash-completion package, zsh and fish, all through
# zsh_driver.zsh): TAB, then Enter. First VM IDs from a hostile service, through the
# real program; then replies straight from a stand-in for the program, as if it offered
# such values, which each shell's script must insert as one literal word. Any part of a
# value that ran would leave a file named pwned-* in the working directory.
#
# Usage: hostile_test.sh ORVEX CANNED-SERVICE

source "$(dirname "$0")/lib.sh"
SERVICE=${2:?usage: $0 ORVEX CANNED-SERVICE}
require_shell zsh

SHELLS=(bash)
if [[ -r /usr/share/bash-completion/bash_completion ]]; then
    SHELLS+=(bash-completion)
else
    echo "skip bash-completion is not installed"
fi
SHELLS+=(zsh)
if command -v fish >/dev/null; then
    SHELLS+=(fish)
else
    echo "skip fish is not installed"
fi

BASH_SCRIPT=$(script_file bash)
ZSH_SCRIPT=$(script_file zsh)
FISH_SCRIPT=$(script_file fish)

# type_and_run SHELL LINE...: TAB after each line, then Enter; the driver's report.
type_and_run() {
    local shell=$1 script
    shift
    case $shell in
        bash | bash-completion) script=$BASH_SCRIPT ;;
        zsh) script=$ZSH_SCRIPT ;;
        fish) script=$FISH_SCRIPT ;;
    esac
    [[ $shell == zsh ]] && shell=source
    DRIVER_ENTER=1 timeout 120 zsh -f "$TEST_DIR/zsh_driver.zsh" "$shell" "$script" "$@" ||
        echo "driver failed: $?"
}

section() {  # report line
    awk -v head="=== $2" '$0 == head { on = 1; next } /^=== / { on = 0 } on' <<<"$1"
}

buffer_after() {  # report line
    section "$1" "$2" | sed -n 's/^buffer //p'
}

# check_nothing_ran NAME: no pwned-* file, then a clean directory for the next shell.
check_nothing_ran() {
    check "$1: nothing of the values ran" "" "$(ls pwned-* 2>/dev/null)"
    rm -f pwned-*
}

echo "== VM IDs from a hostile service, through the program"
# Each ID starts with its own digit, so that the digit alone would complete it.
cat >"$SCRATCH/vms.json" <<'EOF'
{"vms":[
 {"id":"20a3cc5b-1f0e-4c4e-9d7a-2b37dfb83696$(touch${IFS}pwned-1)","state":"running"},
 {"id":"30a3cc5b-`touch${IFS}pwned-2`","state":"running"},
 {"id":"40a3cc5b;touch${IFS}pwned-3","state":"running"},
 {"id":"50a3cc5b>pwned-4","state":"running"},
 {"id":"60a3cc5b'$(touch${IFS}pwned-5)'","state":"running"},
 {"id":"70a3cc5b(touch${IFS}pwned-6)","state":"running"},
 {"id":"80a3cc5b-ok","state":"running"}
],"count":7}
EOF
"$SERVICE" /v1/me/vms "$SCRATCH/vms.json" >"$SCRATCH/service.out" &
service_pid=$!
trap 'kill $service_pid 2>/dev/null; rm -rf "$SCRATCH"' EXIT
for _ in $(seq 200); do
    [[ -s $SCRATCH/service.out ]] && break
    sleep 0.05
done
url=$(sed -n 's/^url //p' "$SCRATCH/service.out")
mkdir -p "$HOME/.orvex"
printf 'server_url: %s\napi_key: key-1\n' "$url" >"$HOME/.orvex/config.yaml"

hostile_lines=()
for digit in 2 3 4 5 6 7; do
    hostile_lines+=("orvex vm show $digit")
done
for shell in "${SHELLS[@]}"; do
    report=$(type_and_run "$shell" "${hostile_lines[@]}" "orvex vm show 8")
    for line in "${hostile_lines[@]}"; do
        check "$shell: '$line' inserts nothing" "$line" "$(buffer_after "$report" "$line")"
    done
    # The service is reached and its plain ID completes.
    check "$shell: 'orvex vm show 8' completes" "orvex vm show 80a3cc5b-ok" \
        "$(buffer_after "$report" "orvex vm show 8" | sed 's/ $//')"
    check_nothing_ran "$shell"
done

echo "== the same kind of values straight from the program's reply"
# "partial word|reply": one value each, or several with a common start (what the
# shell inserts is that start), or one value twice with descriptions that would
# reach into the line if readline took their common start.
fake_cases=(
    'a|a$(touch pwned-a)\tcommand substitution\n:4\n'
    'b|b`touch pwned-b`\tback quotes\n:4\n'
    'c|c;touch pwned-c\ta separator\n:4\n'
    'd|d|touch pwned-d\ta pipe\n:4\n'
    'e|e&touch pwned-e\tthe background\n:4\n'
    'f|f>pwned-f\ta redirection\n:4\n'
    "g|g'\$(touch pwned-g)'\\tsingle quotes\\n:4\\n"
    'h|h"$(touch pwned-h)"\tdouble quotes\n:4\n'
    'i|i(touch pwned-i)\tfish substitution\n:4\n'
    'k|k$(touch pwned-k)1\tone\nk$(touch pwned-k)2\ttwo\n:4\n'
    'l|l\tx) ; touch pwned-l ; #1\nl\tx) ; touch pwned-l ; #2\n:4\n'
)
# What Enter ran, one run a line, each word in brackets.
want_runs=(
    '[vm][show][a$(touch pwned-a)]'
    '[vm][show][b`touch pwned-b`]'
    '[vm][show][c;touch pwned-c]'
    '[vm][show][d|touch pwned-d]'
    '[vm][show][e&touch pwned-e]'
    '[vm][show][f>pwned-f]'
    "[vm][show][g'\$(touch pwned-g)']"
    '[vm][show][h"$(touch pwned-h)"]'
    '[vm][show][i(touch pwned-i)]'
    '[vm][show][k$(touch pwned-k)]'
    '[vm][show][l]'
)
fake_lines=()
for c in "${fake_cases[@]}"; do
    word=${c%%|*}
    fake_reply "${c#*|}" 0 "$word"
    fake_lines+=("orvex vm show $word")
done
fake_reply ':4\n'
for shell in "${SHELLS[@]}"; do
    rm -f "$FAKE/log"
    report=$(with_fake type_and_run "$shell" "${fake_lines[@]}")
    section "$report" "orvex vm show k" | sed 's/^/shown     | /'
    check "$shell: each value ran as one literal word" "$(printf '%s\n' "${want_runs[@]}")" \
        "$(fake_runs)"
    check_nothing_ran "$shell"
done

finish
