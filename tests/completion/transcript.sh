#!/usr/bin/env bash
# Prints what each shell offered and showed in each case of resources_test.sh, and how
# long each shell took against the service that never answers, from a build directory:
#
#   tests/completion/transcript.sh build
set -u
build=$(cd "${1:?usage: $0 <build directory>}" && pwd) || exit 1
here=$(cd "$(dirname "$0")" && pwd)
bash "$here/resources_test.sh" "$build/orvex" "$build/emulator/orvex-emulator" \
    "$build/tests/completion/orvex-silent-listener" | grep -E '^(==|offered|shown|took|skip|FAIL|all checks)'
