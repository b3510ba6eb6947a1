#!/bin/bash
# A VM deleted between two commands, from another machine logged in to the same account:
# the first machine's next commands on it report the service's not-found error.
# Usage: fault_vm_gone.sh ORVEX ORVEX-EMULATOR
source "$(dirname "$0")/lib.sh"
journey_begin "$@"

signup_and_verify ida@example.com ida-pass-123

step "a second machine, with a key of its own and a configuration file of its own"
expect_ok keys create laptop
take laptop_key Key
other=$WORK/other.yaml
expect_ok --config "$other" --server "$SERVER" login --api-key "$laptop_key"

step "this machine spawns a VM and sees it"
expect_ok vm spawn --tier nano
take vm_id ID
expect_ok vm show "$vm_id"
expect_line '  State:    running'

step "the other machine deletes it"
expect_ok --config "$other" vm delete "$vm_id"
expect_stdout <<<"Deleted VM $vm_id"

step "this machine's next commands on it are refused as not found"
expect_fail vm show "$vm_id"
expect_error_like 'get VM: API error 404 \(NOT_FOUND\): .+'
expect_fail vm freeze "$vm_id"
expect_error_like 'freeze VM: API error 404 \(NOT_FOUND\): .+'
expect_fail vm thaw "$vm_id"
expect_error_like 'thaw VM: API error 404 \(NOT_FOUND\): .+'
expect_fail vm delete "$vm_id"
expect_error_like 'delete VM: API error 404 \(NOT_FOUND\): .+'
expect_fail show "$vm_id"
expect_error_like 'get VM: API error 404 \(NOT_FOUND\): .+'
expect_fail ssh "${vm_id:0:8}"
expect_error "VM \"${vm_id:0:8}\" not found"
expect_ok vm list
expect_stdout <<<"No VMs found. Run 'orvex vm spawn' to create one."

journey_end
