#!/usr/bin/env bash
# The generated manual pages, judged by groff and man themselves. Walks the command tree
# through the program's own help and expects exactly one page per listed command; every
# page must format without a warning, and read back the help text of its command word
# for word (flag names included), so that no escape is missing or wrong.
# Usage: pages_test.sh <orvex> <directory of the pages> [other page to format...].
# Exits 77 without groff or man.
set -uo pipefail
shopt -s extglob
orvex=$1 dir=$2
shift 2
others=("$@")
command -v groff >/dev/null && command -v man >/dev/null || exit 77

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME=$home LC_ALL=C.UTF-8
status=0
fail() {
    echo "FAIL: $*"
    status=1
}

# Every command path ("orvex vm list"), from "Available Commands:".
declare -A help
paths=()
walk() {
    local path=$1 child
    help[$path]=$("$orvex" help ${path#orvex})  # the path is words
    paths+=("$path")
    for child in $(awk '/^Available Commands:/ {on=1; next} on && /^$/ {exit} on {print $1}' \
        <<<"${help[$path]}"); do
        walk "$path $child"
    done
}
walk orvex
page_of() { echo "$dir/${1// /-}.1"; }

expected=$(for p in "${paths[@]}"; do basename "$(page_of "$p")"; done | sort)
actual=$(ls "$dir" | sort)
[ "$expected" = "$actual" ] ||
    fail "pages differ from the commands:" $(diff <(echo "$expected") <(echo "$actual") | grep '^[<>]')

# Warnings, all pages at once (groff names the file), then man one page at a time only
# when it has something to say.
mapfile -t pages < <(ls "$dir"/*.1)
pages+=("${others[@]}")
warnings=$(groff -ww -man -z "${pages[@]}" 2>&1)
[ -z "$warnings" ] || fail "groff: $warnings"
if [ -n "$(MANWIDTH=80 man --warnings -l "${pages[@]}" 2>&1 >/dev/null)" ]; then
    for page in "${pages[@]}"; do
        warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
        [ -z "$warnings" ] || fail "man: $page: $warnings"
    done
fi

# White space runs as one space: filling and the column layout may change them. (Short
# lines only: bash's patterns are slow on long texts.)
squeeze() {
    squeezed=${1//$'\t'/ }
    squeezed=${squeezed//$'\n'/ }
    squeezed=${squeezed//+( )/ }
    squeezed=${squeezed# }
    squeezed=${squeezed% }
}
for p in "${paths[@]}"; do
    page=$(page_of "$p")
    [ -f "$page" ] || continue
    # Wide enough that nothing is broken or hyphenated, so that each line of the help
    # stays one run of words; and strict, as some systems are, about characters that
    # typeset as something else unless escaped: a bare "-" becomes a hyphen, quotes
    # become curly, "~" and "^" accents. (After .TH, which sets up the characters anew.)
    rendered=$( { head -n 1 "$page"
                  printf '%s\n' '.char - \[u2010]' ".char ' \\[u2019]" '.char ` \[u2018]' \
                      '.char ~ \[u02DC]' '.char ^ \[u02C6]'
                  tail -n +2 "$page"; } | groff -man -Tutf8 -rLL=400n -P-cbou 2>/dev/null |
                    tr '\t\n' '  ' | tr -s ' ')
    text=${help[$p]%%Usage:*}
    while IFS= read -r line; do
        squeeze "$line"
        [ -z "$squeezed" ] || [ "$squeezed" = "Examples:" ] && continue
        [[ $rendered == *"$squeezed"* ]] || fail "$page does not show: $line"
    done <<<"$text"
    # Flag rows: "  -h, --help   help for vm" shows both halves.
    while IFS= read -r line; do
        squeeze "$line"
        [[ $rendered == *"$squeezed"* ]] || fail "$page lacks the option: $line"
    done < <(sed -n 's/^  *\(-.*[^ ]\)   *\([^ ].*\)$/\1\n\2/p' <<<"${help[$p]}")
done
exit $status
