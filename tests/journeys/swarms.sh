#!/bin/bash
# Swarms and their jobs, with the emulator really running each task (--exec-jobs): spawn,
# list and show (also as JSON), run a command on every VM, scatter inputs across them,
# read a job's status and results, and destroy swarms with and without their VMs.
# Usage: swarms.sh ORVEX ORVEX-EMULATOR
source "$(dirname "$0")/lib.sh"
journey_begin "$@" --exec-jobs "${INSTANT_WORK[@]}"

signup_and_verify sue@example.com sue-pass-123
# The service logs into the VMs with this key; the emulator checks only that one is sent.
key=$WORK/swarm_key
printf -- '-----BEGIN OPENSSH PRIVATE KEY-----\nnot a real key\n-----END OPENSSH PRIVATE KEY-----\n' >"$key"

# wait_for_job JOB-ID: polls the job until it is no longer running (bounded).
wait_for_job() {
    local deadline=$((SECONDS + 30)) status
    while :; do
        expect_ok swarm job "$1" --json
        json_take status .status
        [ "$status" != running ] && return 0
        [ "$SECONDS" -lt "$deadline" ] || fail "job $1 still running after 30s"
        sleep 0.1
    done
}

step "no swarms yet"
expect_ok swarm list
expect_stdout <<<"No swarms found. Run 'orvex swarm spawn' to create one."
expect_ok swarm list --json
expect_stdout <<'EOF'
{
  "swarms": [],
  "count": 0
}
EOF

step "a swarm needs a name"
expect_fail swarm spawn --count 2
expect_error 'required flag(s) "name" not set'

step "spawn a swarm of three VMs in the only project"
expect_ok swarm spawn --count 3 --name builders
expect_lines 'Spawned swarm:' '  ID:      .+' '  Name:    builders' '  VMs:     3' '  Status:  [a-z]+' '' \
    'VM IDs:' "  - $UUID" "  - $UUID" "  - $UUID"
take swarm_id ID
mapfile -t vm_ids < <(sed -n 's/^  - //p' <<<"$OUT")
swarm_re=$(re "$swarm_id")
expect_ok vm list
expect_line 'Total: 3 VM\(s\)'

step "list and show the swarm, as text and as JSON"
expect_ok swarm list
expect_lines 'ID +NAME +VMS +STATUS +CREATED' "$swarm_re +builders +3 +active +[0-9]{4}-[0-9]{2}-[0-9]{2}" \
    '' 'Total: 1 swarm\(s\)'
expect_ok swarm list --json
expect_json_layout
expect_json '(keys_unsorted == ["swarms", "count"]) and .count == 1'
expect_json '.swarms[0] | keys_unsorted == ["id", "name", "vm_count", "status", "created_at"]'
json_take listed '.swarms[0].id + " " + .swarms[0].name + " " + (.swarms[0].vm_count | tostring)'
[ "$listed" = "$swarm_id builders 3" ] || fail "swarm list --json names another swarm" "$swarm_id builders 3"
expect_ok swarm list --status terminated
expect_stdout <<<"No swarms found. Run 'orvex swarm spawn' to create one."
expect_ok swarm show "$swarm_id"
expect_lines "Swarm $swarm_re" '  Name:     builders' '  VMs:      3' '  Status:   active' "  Created:  $TIMESTAMP"
expect_ok swarm show "$swarm_id" --json
expect_json_layout
expect_json 'keys_unsorted == ["id", "name", "vm_count", "status", "created_at"]'
expect_json '.name == "builders" and .vm_count == 3'

step "a job needs the private key the service logs in with"
expect_fail swarm run "$swarm_id" --command 'echo hi'
expect_error "--ssh-key is required for swarm run"
expect_fail swarm run "$swarm_id" --command 'echo hi' --ssh-key "$WORK/missing_key"
expect_error_like "read SSH key: read $(re "$WORK/missing_key"): .+"

step "run one command on every VM and read its real output"
expect_ok swarm run "$swarm_id" --command 'echo "answer $((6 * 7))"; echo careful >&2' --ssh-key "$key"
expect_lines 'Command submitted:' '  Job ID:   .+' '  Status:   [a-z]+' '  VM Count: 3'
take job_id 'Job ID'
wait_for_job "$job_id"
expect_json '(keys_unsorted | .[:7]) == ["id", "swarm_id", "command", "status", "vm_count", "completed", "failed"]'
expect_json '.status == "completed" and .completed == 3 and .failed == 0 and (.created_at | length) > 0'
expect_ok swarm job "$job_id"
expect_lines "Job $(re "$job_id")" "  Swarm:     $swarm_re" '  Command:   echo .+' '  Status:    completed' \
    '  VMs:       3' '  Completed: 3' '  Failed:    0'
expect_ok swarm job "$job_id" --results
expect_lines "Job $(re "$job_id") Results \\(3 VMs\\)" \
    '' "--- $UUID \\(exit 0, [0-9]+ms\\) ---" 'answer 42' 'STDERR: careful' \
    '' "--- $UUID \\(exit 0, [0-9]+ms\\) ---" 'answer 42' 'STDERR: careful' \
    '' "--- $UUID \\(exit 0, [0-9]+ms\\) ---" 'answer 42' 'STDERR: careful'
for vm in "${vm_ids[@]}"; do
    expect_line "--- $vm \\(exit 0, [0-9]+ms\\) ---"
done
expect_ok swarm job "$job_id" --results --json
expect_json_layout
expect_json 'keys_unsorted == ["job_id", "results"] and (.results | length) == 3'
expect_json '.results | all(keys_unsorted == ["vm_id", "exit_code", "stdout", "stderr", "duration_ms"])'
expect_json '.results | all(.exit_code == 0 and .stdout == "answer 42\n" and .stderr == "careful\n")'

step "a command that fails on every VM, one VM after the other"
expect_ok swarm run "$swarm_id" --command 'echo partial; exit 3' --parallel=false --ssh-key "$key"
take failing_job 'Job ID'
wait_for_job "$failing_job"
expect_json '.status == "failed" and .completed == 0 and .failed == 3'
expect_ok swarm job "$failing_job" --results
expect_line "--- $UUID \\(exit 3, [0-9]+ms\\) ---"
expect_no_line "--- $UUID \\(exit 0, [0-9]+ms\\) ---"

step "the time limit stops a task that runs too long"
expect_ok swarm run "$swarm_id" --command 'sleep 30' --timeout 1 --ssh-key "$key"
take slow_job 'Job ID'
wait_for_job "$slow_job"
expect_json '.status == "failed" and .failed == 3'
expect_ok swarm job "$slow_job" --results --json
expect_json '.results | all(.exit_code == 124)'

step "scatter four inputs over three VMs: the fourth queues on the first VM"
expect_fail swarm scatter "$swarm_id" --command 'echo $INPUT' --ssh-key "$key"
expect_error 'required flag(s) "input" not set'
expect_ok swarm scatter "$swarm_id" --command 'echo "item $INPUT"' --input alpha --input 'beta,gamma' \
    --input delta --input epsilon --ssh-key "$key"
expect_stdout <<EOF
Scatter job created:
  Job ID:      $(sed -n 's/^  Job ID: *//p' <<<"$OUT")
  Assignments: 4

Assignments:
  ${vm_ids[0]} -> alpha
  ${vm_ids[1]} -> beta,gamma
  ${vm_ids[2]} -> delta
  ${vm_ids[0]} -> epsilon
EOF
take scatter_job 'Job ID'
wait_for_job "$scatter_job"
expect_json '.status == "completed" and .completed == 4'
expect_ok swarm job "$scatter_job" --results --json
expect_json '.results | map(.input + "=" + .stdout) | sort == ["alpha=item alpha\n", "beta,gamma=item beta,gamma\n", "delta=item delta\n", "epsilon=item epsilon\n"]'
expect_json '.results | all(keys_unsorted == ["vm_id", "input", "exit_code", "stdout", "stderr", "duration_ms"])'
expect_ok swarm job "$scatter_job" --results
expect_line 'item beta,gamma'
expect_no_line 'STDERR: .*'

step "destroy the swarm record only: its VMs stay"
expect_ok swarm destroy "$swarm_id"
expect_stdout <<<"Deleted swarm $swarm_id"
expect_ok vm list
expect_line 'Total: 3 VM\(s\)'
expect_fail swarm show "$swarm_id"
expect_error_like 'get swarm: API error 404 \(NOT_FOUND\): .+'

step "destroy a second swarm together with its VMs"
expect_ok swarm spawn --count 2 --name short-lived --blueprint base --flavor nano
take second_id ID
expect_ok swarm destroy "$second_id" --destroy-vms
expect_stdout <<EOF
Deleted swarm $second_id
  VMs destroyed: 2
EOF
expect_ok vm list
expect_line 'Total: 3 VM\(s\)'
expect_ok swarm list
expect_stdout <<<"No swarms found. Run 'orvex swarm spawn' to create one."

journey_end
