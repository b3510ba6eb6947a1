#!/bin/bash
# Long work followed to its end, against the emulator with its own timings (a new swarm is
# pending for a moment, each simulated task takes its own time): `swarm spawn --wait` until
# the swarm is active, `swarm run --wait` and `swarm scatter --wait --results` until the job
# has ended, `swarm job --wait --json` for a script, and a job with a failed VM (exit 2).
# The progress goes to standard error as plain lines (no terminal here); standard output
# holds the reports only. Skipped while orvex has no --wait.
# Usage: long_work.sh ORVEX ORVEX-EMULATOR
source "$(dirname "$0")/lib.sh"
if [[ $("$1" swarm run --help 2>/dev/null) != *--wait* ]]; then
    echo "this orvex has no --wait: skipped"
    exit 77
fi
journey_begin "$@"

signup_and_verify wes@example.com wes-pass-123
# The service logs into the VMs with this key; the emulator checks only that one is sent.
key=$WORK/swarm_key
printf -- '-----BEGIN OPENSSH PRIVATE KEY-----\nnot a real key\n-----END OPENSSH PRIVATE KEY-----\n' >"$key"

# expect_plain_progress: something on standard error, in plain lines: no carriage return,
# no escape sequence, no error.
expect_plain_progress() {
    [ -n "$ERR" ] || fail "expected progress on standard error"
    [[ $ERR != *$'\r'* && $ERR != *$'\e'* ]] || fail "progress on a non-terminal holds a carriage return or an escape"
    ! grep -q '^Error: ' <<<"$ERR" || fail "expected no error"
}

step "spawn a swarm and wait until it is active"
run swarm spawn --count 3 --name waiters --wait
expect_status 0
expect_line '  Status:  pending'
take swarm_id ID
mapfile -t vm_ids < <(sed -n 's/^  - //p' <<<"$OUT")
[ "${#vm_ids[@]}" -eq 3 ] || fail "expected three VM IDs"
tail -n 1 <<<"${OUT%$'\n'}" | grep -q 'active' || fail "the last line does not say the swarm is active"
expect_plain_progress
expect_ok swarm show "$swarm_id"
expect_line '  Status:   active'

step "run a command on every VM and wait for the job to end"
run swarm run "$swarm_id" --command 'make test' --ssh-key "$key" --wait
expect_status 0
take job_id 'Job ID'
job_re=$(re "$job_id")
expect_lines 'Command submitted:' "  Job ID:   $job_re" '  Status:   [a-z]+' '  VM Count: 3' '' \
    "Job $job_re" "  Swarm:     $(re "$swarm_id")" '  Command:   make test' '  Status:    completed' \
    '  VMs:       3' '  Completed: 3' '  Failed:    0'
expect_plain_progress

step "each task took its own time"
expect_ok swarm job "$job_id" --results --json
expect_json '.results | length == 3 and all(.exit_code == 0 and .stdout == "[simulated] make test\n")'
expect_json '.results | all(.duration_ms >= 1000) and (map(.duration_ms) | unique | length) > 1'

step "scatter inputs over the swarm, wait, and read every result"
run swarm scatter "$swarm_id" --command 'process $INPUT' --input a --input b --input c --input d \
    --ssh-key "$key" --wait --results
expect_status 0
take scatter_id 'Job ID'
expect_line "Job $(re "$scatter_id") Results \\(4 VMs\\)"
for input in a b c d; do
    expect_line "\\[simulated\\] process $input"
done
[ "$(grep -cE -- "^--- $UUID \\(exit 0, [0-9]+ms\\) ---\$" <<<"$OUT")" -eq 4 ] || fail "expected four results"
expect_plain_progress

step "a script waits for a job and reads one JSON document"
expect_ok swarm run "$swarm_id" --command 'make lint' --ssh-key "$key"
take lint_id 'Job ID'
run swarm job "$lint_id" --wait --json
expect_status 0
expect_json_layout
expect_json '.status == "completed" and .completed == 3 and .failed == 0 and .vm_count == 3'

step "both streams into one file: each report comes before the progress of its wait"
# in_order FILE PATTERN...: the first line matching each pattern comes in this order.
in_order() {
    local file=$1 last=0 at
    shift
    for pattern; do
        at=$(grep -nE -m1 -- "$pattern" "$file" | cut -d: -f1)
        [ -n "$at" ] && [ "$at" -gt "$last" ] || fail "expected /$pattern/ after line $last of: $(cat "$file")"
        last=$at
    done
}
printf '$ orvex swarm spawn --count 1 --name order --wait >both 2>&1\n'
timeout -k 5 "$COMMAND_TIMEOUT" "$ORVEX" swarm spawn --count 1 --name order --wait >"$WORK/both" 2>&1 ||
    fail "expected exit status 0"
in_order "$WORK/both" '^Spawned swarm:' '^VM IDs:' '^swarm .*: pending' '^swarm .*: active' ' is active\.$'
printf '$ orvex swarm run ... --wait >both 2>&1\n'
timeout -k 5 "$COMMAND_TIMEOUT" "$ORVEX" swarm run "$swarm_id" --command 'make test' --ssh-key "$key" \
    --wait >"$WORK/both" 2>&1 || fail "expected exit status 0"
in_order "$WORK/both" '^Command submitted:' '^  VM Count:' '^job .*: ' '^Job '

step "a job with a frozen VM ends with it failed: exit status 2"
expect_ok vm freeze "${vm_ids[1]}"
run swarm run "$swarm_id" --command 'make test' --ssh-key "$key" --wait
expect_status 2
expect_line '  Status:    failed'
expect_line '  Completed: 2'
expect_line '  Failed:    1'

journey_end
