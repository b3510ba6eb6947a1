# shellcheck shell=bash
# Runs orvex-emulator in the background for a script: sourced by scripts/tour and by the
# journeys in tests/journeys/. Bash only.
#
#   emulator_start BINARY DIR [emulator options...]
#       starts the emulator on a free loopback port with its TLS files in DIR/tls and its
#       standard error in DIR/emulator.log; exports SERVER (the https URL) and
#       SSL_CERT_FILE (its CA), so that orvex trusts it
#   emulator_code verification|reset ADDRESS
#       prints the latest code of that kind the emulator has "sent" to ADDRESS
#   emulator_stop
#       stops it (SIGTERM, then SIGKILL); fails if it did not stop cleanly or if its log
#       holds a sanitizer report
#   on_exit COMMAND
#       runs COMMAND (with eval) when the script exits, after the emulator has stopped
#
# Sourcing this file installs an EXIT trap that stops the emulator whatever happens, and
# turns SIGINT, SIGTERM and SIGHUP into an exit so that the trap runs for them too. A
# script that needs more clean-up registers it with on_exit instead of its own trap.

EMULATOR_PID=
EMULATOR_LOG=
EMULATOR_WAIT_SECONDS=${EMULATOR_WAIT_SECONDS:-10}
_emulator_cleanups=()

on_exit() {
    _emulator_cleanups+=("$1")
}

_emulator_exit() {
    local status=$?
    if ! emulator_stop; then
        [ "$status" -ne 0 ] || status=1
    fi
    local i
    for ((i = ${#_emulator_cleanups[@]} - 1; i >= 0; i--)); do
        eval "${_emulator_cleanups[i]}" || true
    done
    exit "$status"
}
trap _emulator_exit EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

emulator_start() {
    local binary=$1 dir=$2
    shift 2
    if [ -n "$EMULATOR_PID" ]; then
        echo "emulator_start: the emulator is already running" >&2
        return 1
    fi
    if [ ! -x "$binary" ]; then
        echo "emulator_start: no emulator at $binary" >&2
        return 1
    fi
    mkdir -p -m 0700 "$dir/tls"
    EMULATOR_LOG=$dir/emulator.log
    local out=$dir/emulator.out
    : >"$out"
    : >"$EMULATOR_LOG"
    "$binary" --listen 127.0.0.1:0 --tls-dir "$dir/tls" "$@" >"$out" 2>"$EMULATOR_LOG" </dev/null &
    EMULATOR_PID=$!

    # The first line names the URL, the second the CA; both are written before any
    # request is served, so once they are there the emulator is ready.
    local deadline=$((SECONDS + EMULATOR_WAIT_SECONDS))
    local url='' ca=''
    while :; do
        url=$(sed -n 's|^orvex-emulator listening on \(https://[^ ]*\)$|\1|p' "$out")
        ca=$(sed -n 's|^CA certificate: \(.*\) (trust it with .*$|\1|p' "$out")
        if [ -n "$url" ] && [ -n "$ca" ]; then
            break
        fi
        if ! kill -0 "$EMULATOR_PID" 2>/dev/null; then
            local status=0
            wait "$EMULATOR_PID" || status=$?
            echo "emulator_start: the emulator exited with status $status before it was ready:" >&2
            cat "$out" "$EMULATOR_LOG" >&2
            EMULATOR_PID=
            return 1
        fi
        if [ "$SECONDS" -ge "$deadline" ]; then
            echo "emulator_start: no URL line from the emulator within ${EMULATOR_WAIT_SECONDS}s:" >&2
            cat "$out" "$EMULATOR_LOG" >&2
            return 1
        fi
        sleep 0.05
    done
    export SERVER=$url SSL_CERT_FILE=$ca
}

emulator_code() {
    local kind=$1 address=$2 prefix
    case $kind in
        verification) prefix="verification code for $address: " ;;
        reset) prefix="password reset code for $address: " ;;
        *)
            echo "emulator_code: unknown kind $kind (verification or reset)" >&2
            return 1
            ;;
    esac
    local deadline=$((SECONDS + EMULATOR_WAIT_SECONDS))
    local code
    while :; do
        code=$(grep -F -- "$prefix" "$EMULATOR_LOG" | tail -n 1) || true
        code=${code#"$prefix"}
        if [[ $code =~ ^[0-9]{6}$ ]]; then
            echo "$code"
            return 0
        fi
        if [ "$SECONDS" -ge "$deadline" ]; then
            echo "emulator_code: no $kind code for $address in $EMULATOR_LOG within ${EMULATOR_WAIT_SECONDS}s" >&2
            return 1
        fi
        sleep 0.05
    done
}

# emulator_sanitizer_report: prints the sanitizer report lines of the log, if any.
emulator_sanitizer_report() {
    [ -n "$EMULATOR_LOG" ] && [ -f "$EMULATOR_LOG" ] || return 0
    grep -E 'ERROR: (Address|Leak|Thread|Memory)Sanitizer|runtime error:|SUMMARY: [A-Za-z]+Sanitizer' "$EMULATOR_LOG" || true
}

emulator_stop() {
    [ -n "$EMULATOR_PID" ] || return 0
    local pid=$EMULATOR_PID status=0
    EMULATOR_PID=
    kill -TERM "$pid" 2>/dev/null || true
    local deadline=$((SECONDS + EMULATOR_WAIT_SECONDS))
    while kill -0 "$pid" 2>/dev/null; do
        if [ "$SECONDS" -ge "$deadline" ]; then
            echo "emulator_stop: the emulator did not stop within ${EMULATOR_WAIT_SECONDS}s of SIGTERM; killing it" >&2
            kill -KILL "$pid" 2>/dev/null || true
            wait "$pid" 2>/dev/null || true
            return 1
        fi
        sleep 0.05
    done
    wait "$pid" 2>/dev/null || status=$?
    local report
    report=$(emulator_sanitizer_report)
    if [ -n "$report" ]; then
        echo "emulator_stop: sanitizer report in the emulator's log ($EMULATOR_LOG):" >&2
        cat "$EMULATOR_LOG" >&2
        return 1
    fi
    if [ "$status" -ne 0 ]; then
        echo "emulator_stop: the emulator exited with status $status; its log:" >&2
        tail -n 50 "$EMULATOR_LOG" >&2
        return 1
    fi
    return 0
}
