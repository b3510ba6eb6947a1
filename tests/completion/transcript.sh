#!/usr/bin/env bash
# Prints what each shell offered in each case of resources_test.sh, and how long each
# shell took against the service that never answers, from a build directory:
#
#   tests/completion/transcript.sh build
set -u
build=${1:?usage: $0 <build directory>}
here=$(cd "$(dirname "$0")" && pwd)
bash "$here/resources_test.sh" "$build/orvex" "$build/emulator/orvex-emulator" \
    "$build/tests/completion/orvex-silent-listener" | grep -E '^(==|offered|took|skip|FAIL|all checks)'
