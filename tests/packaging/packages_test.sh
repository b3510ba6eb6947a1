#!/usr/bin/env bash
# Makes the Debian packages out of this build, has lintian judge them, installs them into
# a scratch root with dpkg and uses what they installed: the programs, every man page,
# and the bash completion as bash-completion finds it. Skipped (77) without the tools.
#   packages_test.sh SOURCE-DIR BUILD-DIR
set -euo pipefail
source_dir=$1
build_dir=$2

for tool in dpkg dpkg-deb dpkg-shlibdeps lintian man groff strip; do
    if ! command -v "$tool" >/dev/null; then
        echo "skipped: needs $tool (scripts/install-deps package)"
        exit 77
    fi
done
loader=/usr/share/bash-completion/bash_completion
if [ ! -r "$loader" ]; then
    echo "skipped: needs bash-completion (scripts/install-deps package)"
    exit 77
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME=$scratch/home LC_ALL=C.UTF-8
mkdir "$HOME"
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

mapfile -t debs < <("$source_dir/packaging/make-debs" "$build_dir" "$scratch/dist")
names=$(printf '%s\n' "${debs[@]##*/}" | sed 's/_.*//' | sort | tr '\n' ' ')
[ "$names" = "orvex orvex-emulator " ] || fail "packages made: $names"

# The same tree and date make the same bytes.
"$source_dir/packaging/make-debs" "$build_dir" "$scratch/again" >/dev/null
for deb in "${debs[@]}"; do
    cmp -s "$deb" "$scratch/again/${deb##*/}" || fail "${deb##*/} differs when made again"
done

if ! lintian --fail-on error,warning --tag-display-limit 0 "${debs[@]}" >"$scratch/lintian" 2>&1; then
    cat "$scratch/lintian" >&2
    fail "lintian"
fi

# dpkg itself installs both, into a root and a package database of their own.
root=$scratch/root
admin=$root/var/lib/dpkg
mkdir -p "$admin/info" "$admin/updates"
touch "$admin/status"
dpkg=(dpkg --instdir="$root" --admindir="$admin" --log=/dev/null --force-not-root)
# The scratch database knows none of the dependencies; dpkg says so on every run.
if ! "${dpkg[@]}" --force-depends --install "${debs[@]}" >"$scratch/dpkg.log" 2>&1; then
    cat "$scratch/dpkg.log" >&2
    fail "dpkg --install"
fi
# Every file as its md5sums says.
"${dpkg[@]}" --verify orvex orvex-emulator || fail "dpkg --verify"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build_dir/CMakeCache.txt")
out=$("$root/usr/bin/orvex" version) || fail "orvex version exited $?"
[ "$out" = "orvex version $version" ] || fail "orvex version printed: $out"
"$root/usr/bin/orvex-emulator" --help | grep -q '^Usage: orvex-emulator' || fail "orvex-emulator --help"

# Every man page renders, and without a warning from man or groff.
pages=("$root"/usr/share/man/man1/*.1.gz)
for want in orvex orvex-vm orvex-vm-list orvex-emulator; do
    [ -f "$root/usr/share/man/man1/$want.1.gz" ] || fail "no man page $want(1)"
done
for page in "${pages[@]}"; do
    if ! text=$(MANWIDTH=80 man --warnings -l "$page" 2>"$scratch/man.err"); then
        fail "man -l ${page##*/} failed"
    fi
    [ -s "$scratch/man.err" ] && fail "warnings from ${page##*/}: $(cat "$scratch/man.err")"
    grep -q '^NAME' <<<"$text" || fail "${page##*/} has no NAME"
done

# bash-completion loads orvex's completion from the installed data directory alone and
# completes with the installed program.
out=$(env -i HOME="$HOME" LC_ALL=C.UTF-8 PATH="$root/usr/bin:/usr/bin:/bin" \
    XDG_DATA_DIRS="$root/usr/share" bash --norc --noprofile -c '
        source "$1"
        __load_completion orvex || { echo "no completion loaded"; exit 1; }
        [[ $(complete -p orvex) =~ -F\ ([^ ]+) ]] || { echo "no completion function"; exit 1; }
        function=${BASH_REMATCH[1]}
        shopt -s extdebug
        echo "from $(declare -F "$function" | cut -d" " -f3-)"
        compopt() { :; }
        COMP_WORDS=(orvex vm sh) COMP_CWORD=2 COMP_LINE="orvex vm sh" COMP_POINT=11 COMP_TYPE=9
        COMPREPLY=()
        "$function" orvex sh vm
        echo "replies ${COMPREPLY[*]}"
    ' bash "$loader" 2>&1) || fail "bash completion: $out"
want="from $root/usr/share/bash-completion/completions/orvex
replies show"
[ "$out" = "$want" ] || fail "bash completion of 'orvex vm sh': got
$out
want
$want"

if [ "$failures" -ne 0 ]; then
    exit 1
fi
echo "ok: ${debs[*]##*/}"
