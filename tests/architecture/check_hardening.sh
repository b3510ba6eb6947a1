#!/usr/bin/env bash
# Fails, naming what is missing, when a built program lacks a defence its build asked for.
# Usage: check_hardening.sh <program> <defence>...
#   pie          loads at a random address (ELF type DYN, flagged PIE)
#   relro-now    every symbol bound at start, the GOT read-only after (full RELRO)
#   nx-stack     the stack is not executable
#   stack-guard  functions with arrays check a canary on return
#   fortify      string and memory calls checked against their buffers' sizes
set -euo pipefail
program=$1
shift

header=$(readelf -h "$program")
dynamic=$(readelf -d "$program")
segments=$(readelf -lW "$program")
symbols=$(readelf -sW "$program")

status=0
lacks() {
    echo "$program: $1"
    status=1
}

for defence in "$@"; do
    case $defence in
    pie)
        grep -q 'Type:[[:space:]]*DYN' <<<"$header" || lacks "not position-independent (ELF type is not DYN)"
        grep -Eq 'FLAGS_1.*[[:space:]]PIE' <<<"$dynamic" || lacks "no PIE flag in the dynamic section"
        ;;
    relro-now)
        grep -q 'GNU_RELRO' <<<"$segments" || lacks "no GNU_RELRO segment"
        grep -Eq 'BIND_NOW|FLAGS_1.*[[:space:]]NOW' <<<"$dynamic" || lacks "symbols bound lazily (no BIND_NOW)"
        ;;
    nx-stack)
        grep -Eq 'GNU_STACK([[:space:]]+[^[:space:]]+){5}[[:space:]]+RW[[:space:]]' <<<"$segments" ||
            lacks "stack not marked RW (missing, or executable)"
        ;;
    stack-guard)
        grep -q '__stack_chk_fail' <<<"$symbols" || lacks "no stack canary check (__stack_chk_fail)"
        ;;
    fortify)
        grep -Eq '__[a-z_]+_chk(@|[[:space:]]|$)' <<<"$(grep -v __stack_chk_fail <<<"$symbols")" ||
            lacks "no checked string or memory call (__*_chk)"
        ;;
    *)
        echo "check_hardening.sh: unknown defence '$defence'" >&2
        exit 2
        ;;
    esac
done
exit "$status"
