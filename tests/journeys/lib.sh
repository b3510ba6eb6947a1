# shellcheck shell=bash
# Shared set-up and checks of the journeys, sourced by each journey with the built orvex
# and orvex-emulator as its two arguments:
#
#   source "$(dirname "$0")/lib.sh"
#   journey_begin "$@" [emulator options...]
#
# journey_begin makes a scratch directory (removed at exit) with its own HOME, starts the
# emulator on a free port and points orvex at it: SERVER and SSL_CERT_FILE come from
# scripts/lib/emulator.sh, and the first command that writes the configuration stores
# SERVER there (signup_and_verify does that).
#
# Each orvex command runs under `timeout`, with its standard output, standard error and
# exit status kept for the checks that follow it. The first failing check prints the
# command, what was expected and what came, and ends the journey with status 1.

set -u

JOURNEY_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=../../scripts/lib/emulator.sh
source "$JOURNEY_DIR/../../scripts/lib/emulator.sh"

# Values the service makes up, as full-line patterns (ERE).
UUID='[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}'
IPV6='fd[0-9a-f]{2}(:[0-9a-f]{1,4}){7}'
TIMESTAMP='[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}(\.[0-9]+)?(Z|[+-][0-9]{2}:[0-9]{2})'

# re TEXT: TEXT as a pattern (ERE) that matches only itself.
re() {
    sed 's/[][\\.*^$+?(){}|]/\\&/g' <<<"$1"
}

# Emulator options for a journey that reads its swarms and jobs at once: no time pending
# for a new swarm, none for a simulated task. Without them the emulator takes its time, as
# the real service does.
INSTANT_WORK=(--swarm-pending-time 0 --task-time 0)

# Seconds one orvex command may take before it counts as hanging.
COMMAND_TIMEOUT=${COMMAND_TIMEOUT:-60}

ORVEX=
EMULATOR_BIN=
WORK=
OUT=
ERR=
STATUS=
LAST_COMMAND=

# journey_begin ORVEX ORVEX-EMULATOR [EMULATOR-OPTION...]: journey_setup, then journey_start.
journey_begin() {
    journey_setup "$@"
    shift 2
    journey_start "$@"
}

# journey_setup ORVEX ORVEX-EMULATOR: the scratch directory and HOME, without the emulator.
journey_setup() {
    if [ $# -lt 2 ]; then
        echo "usage: $0 ORVEX ORVEX-EMULATOR" >&2
        exit 2
    fi
    ORVEX=$1
    EMULATOR_BIN=$2
    if [ ! -x "$ORVEX" ]; then
        echo "no orvex at $ORVEX" >&2
        exit 2
    fi
    local tool
    for tool in jq timeout; do
        command -v "$tool" >/dev/null || { echo "the journeys need $tool (scripts/install-deps test)" >&2; exit 2; }
    done
    WORK=$(mktemp -d "${TMPDIR:-/tmp}/orvex-journey.XXXXXX")
    on_exit "rm -rf '$WORK'"
    export HOME=$WORK/home
    mkdir -m 0700 "$HOME"
    # Nothing of the caller's may leak into a run: no XDG paths, no locale surprises.
    unset XDG_CONFIG_HOME XDG_DATA_HOME
    export LC_ALL=C.UTF-8
    cd "$WORK" || exit 2
}

# journey_start [EMULATOR-OPTION...]: starts an emulator (again) with its files in a
# directory of its own under WORK; SERVER then names its new address.
journey_start() {
    local n=1
    while [ -e "$WORK/emulator-$n" ]; do
        n=$((n + 1))
    done
    emulator_start "$EMULATOR_BIN" "$WORK/emulator-$n" "$@" || exit 1
}

# step TEXT: names the part of the journey that follows, for the log.
step() {
    printf '\n== %s\n' "$*"
}

# _run ARGS...: runs orvex with standard input from $STDIN_TEXT when set (else /dev/null).
_run() {
    LAST_COMMAND="orvex$(printf ' %q' "$@")"
    printf '$ %s\n' "$LAST_COMMAND"
    if [ -n "${STDIN_TEXT+set}" ]; then
        printf '%s' "$STDIN_TEXT" >"$WORK/stdin"
    else
        : >"$WORK/stdin"
    fi
    STATUS=0
    timeout -k 5 "$COMMAND_TIMEOUT" "$ORVEX" "$@" <"$WORK/stdin" >"$WORK/stdout" 2>"$WORK/stderr" || STATUS=$?
    OUT=$(cat "$WORK/stdout"; echo .)
    OUT=${OUT%.}
    ERR=$(cat "$WORK/stderr"; echo .)
    ERR=${ERR%.}
    if [ "$STATUS" -eq 124 ] || [ "$STATUS" -eq 137 ]; then
        fail "the command did not end within ${COMMAND_TIMEOUT}s"
    fi
    if grep -qE 'ERROR: [A-Za-z]+Sanitizer|runtime error:|SUMMARY: [A-Za-z]+Sanitizer' "$WORK/stderr"; then
        fail "sanitizer report from orvex"
    fi
}

# fail WHAT [EXPECTED]: reports the last command and its output, then ends the journey.
fail() {
    {
        printf '\nFAIL: %s\n' "$1"
        printf 'command: %s\n' "$LAST_COMMAND"
        if [ $# -ge 2 ]; then
            printf -- '--- expected:\n%s\n' "$2"
        fi
        printf -- '--- exit status: %s\n' "$STATUS"
        printf -- '--- stdout:\n%s' "$OUT"
        printf -- '--- stderr:\n%s' "$ERR"
        printf -- '--- end\n'
    } >&2
    exit 1
}

# expect_ok ARGS...: orvex ARGS succeeds with nothing on standard error.
expect_ok() {
    _run "$@"
    [ "$STATUS" -eq 0 ] || fail "expected exit status 0"
    [ -z "$ERR" ] || fail "expected nothing on standard error"
}

# expect_fail ARGS...: orvex ARGS fails with exit status 1 and nothing on standard output.
expect_fail() {
    _run "$@"
    [ "$STATUS" -eq 1 ] || fail "expected exit status 1"
    [ -z "$OUT" ] || fail "expected nothing on standard output"
}

# run ARGS...: runs orvex ARGS and checks nothing yet (see expect_status, expect_stderr).
run() {
    _run "$@"
}

# expect_status N: the last command exited with status N.
expect_status() {
    [ "$STATUS" -eq "$1" ] || fail "expected exit status $1"
}

# expect_stderr: standard error is exactly the text on this function's standard input.
expect_stderr() {
    local want
    want=$(cat; echo .)
    want=${want%.}
    [ "$ERR" = "$want" ] || fail "standard error differs" "$want"
}

# with_stdin TEXT ARGS...: like expect_ok, with TEXT on standard input.
with_stdin() {
    local text=$1
    shift
    STDIN_TEXT=$text expect_ok "$@"
}

# expect_stdout: standard output is exactly the text on this function's standard input.
expect_stdout() {
    local want
    want=$(cat; echo .)
    want=${want%.}
    [ "$OUT" = "$want" ] || fail "standard output differs" "$want"
}

# expect_line ERE: some line of standard output matches the pattern as a whole.
expect_line() {
    grep -qxE -- "$1" <<<"$OUT" || fail "no line of standard output matches" "$1"
}

# expect_no_line ERE: no line of standard output matches the pattern as a whole.
expect_no_line() {
    ! grep -qxE -- "$1" <<<"$OUT" || fail "a line of standard output matches" "no line matching $1"
}

# expect_lines ERE...: standard output has exactly these lines, each matching its pattern.
expect_lines() {
    local want actual i=0 line
    want=$(printf '%s\n' "$@")
    mapfile -t actual <<<"${OUT%$'\n'}"
    [ -n "$OUT" ] && [ "${OUT: -1}" = $'\n' ] || fail "standard output does not end in a newline" "$want"
    [ "${#actual[@]}" -eq $# ] || fail "expected $# lines of standard output" "$want"
    for line in "${actual[@]}"; do
        i=$((i + 1))
        grep -qxE -- "${!i}" <<<"$line" || fail "line $i of standard output does not match ${!i}" "$want"
    done
}

# expect_error MESSAGE: the failure report of the command shell for a handler's error:
# "Error: MESSAGE" (after any progress lines) and MESSAGE again as the last line of
# standard error.
expect_error() {
    local first last
    first=$(grep -m 1 '^Error: ' <<<"$ERR")
    last=$(tail -n 1 <<<"${ERR%$'\n'}")
    [ "$first" = "Error: $1" ] && [ "$last" = "$1" ] && [ "${ERR: -1}" = $'\n' ] ||
        fail "expected the error message" "Error: $1 ... $1"
}

# expect_error_like ERE: like expect_error, for a message matched by a pattern.
expect_error_like() {
    local first last
    first=$(grep -m 1 '^Error: ' <<<"$ERR")
    last=$(tail -n 1 <<<"${ERR%$'\n'}")
    grep -qxE -- "Error: $1" <<<"$first" && grep -qxE -- "$1" <<<"$last" ||
        fail "expected an error message matching" "Error: $1 ... $1"
}

# take VAR LABEL: sets VAR to the value after "LABEL:" on the first such line of
# standard output.
take() {
    local value
    value=$(sed -n "s/^ *$2: *//p" <<<"$OUT" | head -n 1)
    [ -n "$value" ] || fail "no '$2:' line in standard output"
    printf -v "$1" '%s' "$value"
}

# json_take VAR FILTER: sets VAR to the raw result of the jq filter on the JSON document
# of standard output.
json_take() {
    local value
    value=$(jq -r "$2" <<<"$OUT" 2>&1) || fail "jq $2 on standard output failed: $value"
    printf -v "$1" '%s' "$value"
}

# expect_json FILTER: the jq filter yields true on the JSON document of standard output.
expect_json() {
    jq -e "$1" <<<"$OUT" >/dev/null 2>&1 || fail "the JSON document does not satisfy" "$1"
}

# expect_json_layout: standard output is one JSON document, indented by two spaces per
# level, followed by one newline: the layout jq itself prints.
expect_json_layout() {
    local canonical
    canonical=$(jq . <<<"$OUT" 2>&1; echo .) || fail "standard output is not JSON"
    canonical=${canonical%.}
    [ "$OUT" = "$canonical" ] || fail "JSON not laid out with two-space indentation" "$canonical"
}

# config_value KEY: a top-level value of the configuration file.
config_value() {
    sed -n "s/^$1: *//p" "$HOME/.orvex/config.yaml"
}

# signup_and_verify ADDRESS PASSWORD: a new, verified account, logged in against SERVER.
signup_and_verify() {
    with_stdin "$2"$'\n' --server "$SERVER" signup "$1"
    local code
    code=$(emulator_code verification "$1") || fail "no verification code for $1"
    expect_ok --server "$SERVER" verify "$1" --code "$code"
}

# journey_end: a last check that the emulator stopped cleanly (the EXIT trap does it too).
journey_end() {
    emulator_stop || exit 1
    printf '\nPASS: %s\n' "$(basename "$0" .sh)"
}
