#!/bin/bash
# A user's VMs from the first spawn to the last delete: default and chosen blueprints and
# tiers, the listings and the shortcuts, freeze and thaw, and the project's VM limit.
# Usage: vms.sh ORVEX ORVEX-EMULATOR
source "$(dirname "$0")/lib.sh"
journey_begin "$@"

signup_and_verify vic@example.com vic-pass-123

step "no VMs yet"
expect_ok vm list
expect_stdout <<<"No VMs found. Run 'orvex vm spawn' to create one."

spawned=('Spawned VM:' "  ID:       $UUID" "  Project:  $UUID" "  IPv6:     $IPV6" '  Status:   running'
    '  Boot:     [0-9]+ ms' '' 'SSH access:' "  ssh ubuntu@$IPV6")

# expect_vm ID STATE MEMORY VCPU: vm show of a VM in a project without SSH keys.
expect_vm() {
    expect_lines "VM $1" "  Project:  $UUID" "  State:    $2" "  IPv6:     $IPV6" "  Memory:   $3 MB" \
        "  vCPU:     $4" "  Created:  $TIMESTAMP" '' 'SSH Access:' "  ssh ubuntu@$IPV6"
}

step "spawn with the defaults: the base blueprint on the nano tier"
expect_ok vm spawn
expect_lines "${spawned[@]}"
take base_id ID
take project_id Project
take base_ip IPv6
expect_line "  ssh ubuntu@$base_ip"
expect_ok vm show "$base_id"
expect_vm "$base_id" running 128 1
expect_line "  Project:  $project_id"
expect_line "  IPv6:     $base_ip"

step "spawn with a blueprint: its recommended tier"
expect_ok vm spawn --blueprint python-agent
expect_lines "${spawned[@]}"
take agent_id ID
expect_ok vm show "$agent_id"
expect_vm "$agent_id" running 1024 1

step "spawn with a blueprint and a tier, in the project named by its ID"
expect_ok vm spawn "$project_id" --blueprint=claude-native --tier=dev-plus
expect_lines "${spawned[@]}"
take big_id ID
expect_ok vm status "$big_id"
expect_vm "$big_id" running 4096 4

step "a tier too small for the blueprint, and one that does not exist, are refused"
expect_fail vm spawn --blueprint claude-native --tier nano
expect_error_like 'spawn VM: API error 400 \(VALIDATION_ERROR\): .+'
expect_fail vm spawn --tier huge
expect_error_like 'spawn VM: API error 4[0-9]{2} \([A-Z_]+\): .+'
expect_fail vm spawn a b
expect_error "accepts at most 1 arg(s), received 2"

step "the VM list, also as vms list and orvex list"
expect_ok vm list
expect_lines 'ID +PROJECT +IPv6 +STATE +MEM +VCPU' \
    "$base_id +$project_id +$base_ip +running +128MB +1" \
    "$agent_id +$project_id +$IPV6 +running +1024MB +1" \
    "$big_id +$project_id +$IPV6 +running +4096MB +4" \
    '' 'Total: 3 VM\(s\)'
listing=$OUT
expect_ok vms list
[ "$OUT" = "$listing" ] || fail "vms list differs from vm list" "$listing"
expect_ok list
[ "$OUT" = "$listing" ] || fail "orvex list differs from vm list" "$listing"
# The listing as JSON: the VMs created, with every member of each.
expect_ok vm list --json
expect_json_layout
expect_json '.count == 3 and ([.vms[].id] | sort) == (["'"$base_id"'", "'"$agent_id"'", "'"$big_id"'"] | sort)'
expect_json '.vms | all(keys_unsorted == ["id", "project_id", "ipv6_address", "state", "memory_mb", "vcpu", "created_at"])'

step "freeze a VM"
expect_ok vm freeze "$agent_id"
expect_stdout <<EOF
Frozen VM $agent_id
  State: frozen
EOF
expect_ok vm show "$agent_id"
expect_vm "$agent_id" frozen 1024 1
expect_fail vm freeze "$agent_id"
expect_error_like 'freeze VM: API error 409 \(INVALID_STATE\): .+'
expect_ok show
expect_lines "Account: vic@example.com \\($UUID\\)" 'Projects: 1' 'VMs: 2 running, 1 frozen' '' \
    "Run 'orvex vms list' for details\."
expect_ok vm list
expect_line "$agent_id +$project_id +$IPV6 +frozen +1024MB +1"

step "thaw it again"
expect_ok vm thaw "$agent_id"
expect_lines "Thawed VM $agent_id" '  State: running' '  Thaw time: [0-9]+ ms'
expect_fail vm thaw "$agent_id"
expect_error_like 'thaw VM: API error 409 \(INVALID_STATE\): .+'

step "orvex show with a VM ID is vm show"
expect_ok vm show "$big_id"
details=$OUT
expect_ok show "$big_id"
[ "$OUT" = "$details" ] || fail "orvex show ID differs from vm show ID" "$details"

step "delete VMs"
expect_ok vm delete "$big_id"
expect_stdout <<<"Deleted VM $big_id"
expect_ok vm delete "$agent_id"
expect_ok vm list
expect_lines 'ID +PROJECT +IPv6 +STATE +MEM +VCPU' "$base_id +$project_id +$base_ip +running +128MB +1" \
    '' 'Total: 1 VM\(s\)'
expect_fail vm delete "$big_id"
expect_error_like 'delete VM: API error 404 \(NOT_FOUND\): .+'

step "a project's VM limit"
expect_ok projects create tiny --quota 1
take tiny_id ID
expect_ok vm spawn tiny --tier nano
expect_line "  Project:  $tiny_id"
take tiny_vm ID
expect_fail vm spawn tiny --tier nano
expect_error_like 'spawn VM: API error 403 \(QUOTA_EXCEEDED\): .+'
expect_ok vm delete "$tiny_vm"
expect_ok vm spawn "$tiny_id" --tier nano
expect_ok show
expect_lines "Account: vic@example.com \\($UUID\\)" 'Projects: 2' 'VMs: 2 running, 0 frozen' '' \
    "Run 'orvex vms list' for details\."

journey_end
