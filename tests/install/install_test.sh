#!/usr/bin/env bash
# `cmake --install` into scratch prefixes: each component puts exactly its files in place,
# a whole install is the two of them and nothing more (no tests, no bench tools), and
# what lands there works: the program runs, the completion scripts are the program's own.
# Usage: install_test.sh <build directory>
set -uo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0
fail() {
    echo "FAIL: $*"
    status=1
}

files_of() {  # files_of <prefix>: every file and link below it, relative, sorted
    (cd "$1" && find . ! -type d | sed 's|^\./||' | sort)
}
install_to() {  # install_to <prefix> [component]
    cmake --install "$build" --prefix "$1" ${2:+--component "$2"} >/dev/null || fail "cmake --install ${2:-(all)} failed"
}

pages=$(cd "$build/man/orvex/man1" && ls | sed 's|^|share/man/man1/|')
[ -n "$pages" ] || fail "no manual pages were built"
expected_orvex=$(sort <<EOF2
bin/orvex
share/bash-completion/completions/orvex
share/doc/orvex/LICENSE
share/doc/orvex/README.md
share/fish/vendor_completions.d/orvex.fish
share/zsh/vendor-completions/_orvex
$pages
EOF2
)
expected_emulator=$(printf '%s\n' bin/orvex-emulator share/man/man1/orvex-emulator.1)

install_to "$scratch/orvex" orvex
install_to "$scratch/emulator" emulator
install_to "$scratch/all"
check_list() {  # check_list <name> <expected> <prefix>
    local actual
    actual=$(files_of "$3")
    [ "$2" = "$actual" ] || fail "$1 installs:" $(diff <(echo "$2") <(echo "$actual") | grep '^[<>]')
}
check_list orvex "$expected_orvex" "$scratch/orvex"
check_list emulator "$expected_emulator" "$scratch/emulator"
check_list "a whole install" "$(printf '%s\n%s\n' "$expected_orvex" "$expected_emulator" | sort)" "$scratch/all"

# Whoever installs with umask 000 gets no file or directory that others may write:
# directories and programs 0755, everything else 0644.
(umask 000 && cmake --install "$build" --prefix "$scratch/umask000/usr" >/dev/null) ||
    fail "cmake --install under umask 000 failed"
wrong_modes=$(cd "$scratch/umask000" && find . \( \( -type d ! -perm 0755 \) -o \
    \( -type f -path './usr/bin/*' ! -perm 0755 \) -o \( -type f ! -path './usr/bin/*' ! -perm 0644 \) \
    -o \( ! -type d ! -type f \) \) -printf '%m %p\n')
[ -z "$wrong_modes" ] || fail "installed under umask 000 with the wrong modes:" $wrong_modes
[ -x "$scratch/umask000/usr/bin/orvex" ] || fail "nothing was installed under umask 000"

# The installed program is the real one, and each script is what it prints for its shell.
orvex=$scratch/orvex/bin/orvex
export HOME=$scratch/home
mkdir -p "$HOME"
[ "$("$orvex" version)" = "orvex version 0.1.0" ] || fail "the installed orvex does not run"
[ -x "$scratch/emulator/bin/orvex-emulator" ] || fail "orvex-emulator is not executable"
for pair in bash:share/bash-completion/completions/orvex zsh:share/zsh/vendor-completions/_orvex \
    fish:share/fish/vendor_completions.d/orvex.fish; do
    cmp -s <("$orvex" completion "${pair%%:*}") "$scratch/orvex/${pair#*:}" ||
        fail "${pair#*:} is not the output of orvex completion ${pair%%:*}"
done
exit $status
