# Shared set-up of the completion tests, sourced by each <shell>_test.sh with the
# path of the built program as $1: a scratch HOME, the program's directory first on
# PATH, a fake program for replies the real one never gives, and the checks.

set -u

ORVEX=${1:?usage: $0 <path to orvex>}
if [[ ! -x $ORVEX ]]; then
    echo "no program at $ORVEX" >&2
    exit 1
fi

TEST_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
SCRATCH=$(mktemp -d)
trap 'rm -rf "$SCRATCH"' EXIT
export HOME=$SCRATCH/home
mkdir -p "$HOME"
PATH="$(cd "$(dirname "$ORVEX")" && pwd):$PATH"
export PATH
# The shells must not pick up anything of the user's.
unset BASH_ENV ENV ZDOTDIR XDG_CONFIG_HOME XDG_DATA_HOME XDG_DATA_DIRS
export LC_ALL=C.UTF-8 TERM=dumb

# The current directory holds two files, so that a fall-back to file names shows.
WORK=$SCRATCH/work
mkdir -p "$WORK"
touch "$WORK/vfile.txt" "$WORK/wfile.txt"
cd "$WORK" || exit 1

# A stand-in for the program, put first on PATH by with_fake: it records its
# arguments, one a line (and appends them to its log, each in brackets, one run a
# line), and prints the reply that fake_reply set for its last argument (the partial
# word), or else the default reply.
FAKE=$SCRATCH/fake
mkdir -p "$FAKE/bin" "$FAKE/by-word"
cat >"$FAKE/bin/orvex" <<FAKE_EOF
#!/bin/sh
printf '%s\n' "\$@" >"$FAKE/args"
printf '[%s]' "\$@" >>"$FAKE/log"
echo >>"$FAKE/log"
for last do :; done
reply="$FAKE/by-word/\$last"
[ -f "\$reply.text" ] || reply="$FAKE/default"
cat "\$reply.text"
exit \$(cat "\$reply.status")
FAKE_EOF
chmod +x "$FAKE/bin/orvex"

# fake_reply TEXT [STATUS [WORD]]: what the fake prints (printf %b escapes) and its
# exit status, when the partial word is WORD, or by default.
fake_reply() {
    local reply=$FAKE/default
    if [[ -n ${3:-} ]]; then
        reply=$FAKE/by-word/$3
    fi
    printf '%b' "$1" >"$reply.text"
    printf '%s' "${2:-0}" >"$reply.status"
    rm -f "$FAKE/args"
}

# with_fake COMMAND...: runs a command with the fake program first on PATH.
with_fake() {
    PATH="$FAKE/bin:$PATH" "$@"
}

fake_args() {
    cat "$FAKE/args" 2>/dev/null
}

# The runs of the fake other than completions, from its log.
fake_runs() {
    grep -v '^\[__complete' "$FAKE/log" 2>/dev/null
}

# The generated script, written to a file.
script_file() {  # shell [--no-descriptions]
    local file="$SCRATCH/script-$1${2:-}"
    timeout 20 "$ORVEX" completion "$@" >"$file" || {
        echo "orvex completion $* failed" >&2
        exit 1
    }
    printf '%s\n' "$file"
}

# The long flags starting with a prefix that a command's help lists (its own and the
# global ones), one a line, sorted.
help_flags() {  # prefix command words...
    local prefix=$1
    shift
    timeout 20 "$ORVEX" "$@" --help | grep -E '^ +(-[A-Za-z], )?--' |
        grep -oE -- "--[A-Za-z0-9-]+" | grep -E "^$prefix" | sort -u
}

failures=0

# check NAME WANT GOT: compares two texts.
check() {
    if [[ $2 == "$3" ]]; then
        echo "ok   $1"
    else
        echo "FAIL $1"
        echo "  want: $(printf '%q' "$2")"
        echo "  got:  $(printf '%q' "$3")"
        failures=$((failures + 1))
    fi
}

# check_has NAME LINE TEXT: TEXT has LINE as one of its lines.
check_has() {
    if grep -qxF -- "$2" <<<"$3"; then
        echo "ok   $1"
    else
        echo "FAIL $1: no line $(printf '%q' "$2") in:"
        printf '%s\n' "$3" | sed 's/^/  | /'
        failures=$((failures + 1))
    fi
}

# check_lacks NAME REGEX TEXT: no line of TEXT matches REGEX.
check_lacks() {
    if grep -qE -- "$2" <<<"$3"; then
        echo "FAIL $1: a line matches $(printf '%q' "$2") in:"
        printf '%s\n' "$3" | sed 's/^/  | /'
        failures=$((failures + 1))
    else
        echo "ok   $1"
    fi
}

finish() {
    if ((failures > 0)); then
        echo "$failures check(s) failed"
        exit 1
    fi
    echo "all checks passed"
    exit 0
}

# Skips the test (CTest's SKIP_RETURN_CODE) when a shell is not installed.
require_shell() {
    if ! command -v "$1" >/dev/null; then
        echo "$1 is not installed; skipping"
        exit 77
    fi
}

# The cases every shell must complete, as "line|expected choices separated by
# spaces"; the last word of the line is the partial word.
real_cases() {
    echo "orvex vm sh|show"
    echo "orvex vms l|list"
    echo "orvex vm spawn --b|--blueprint"
    echo "orvex swarm spawn --fl|$(help_flags --fl swarm spawn | tr '\n' ' ' | sed 's/ $//')"
    echo "orvex version |"
}
