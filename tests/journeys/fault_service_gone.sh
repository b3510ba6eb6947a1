#!/bin/bash
# The service goes away in the middle of a session: every command fails at once with the
# transport's error under its own context, exits with status 1, leaves the configuration
# alone, and nothing hangs. When the service comes back with its saved state, the session
# goes on where it was.
# Usage: fault_service_gone.sh ORVEX ORVEX-EMULATOR
source "$(dirname "$0")/lib.sh"
journey_setup "$@"
journey_start --state "$WORK/state.json"

signup_and_verify gil@example.com gil-pass-123
config=$HOME/.orvex/config.yaml

step "a VM, while the service is up"
expect_ok vm spawn --tier nano
take vm_id ID
cp "$config" "$WORK/config.before"

step "the service stops"
emulator_stop || fail "the emulator did not stop cleanly"

step "each kind of command fails cleanly: reads, writes, logins, the catalogue"
expect_fail vm list
expect_error_like 'list VMs: .+'
expect_fail vm freeze "$vm_id"
expect_error_like 'freeze VM: .+'
expect_fail swarm spawn --count 2 --name late
expect_error_like 'list projects: .+'
expect_fail show
expect_error_like 'get account info: .+'
expect_fail blueprints list
expect_error_like 'list blueprints: .+'
expect_fail login --api-key "$(config_value api_key)"
expect_error_like 'login failed: .+'
expect_fail login gil@example.com --password gil-pass-123
expect_error_like 'login: .+'
cmp -s "$config" "$WORK/config.before" || fail "a failed command changed $config"

step "the service comes back (at another address) with its saved state"
journey_start --state "$WORK/state.json"
expect_ok --server "$SERVER" vm list
expect_line "$vm_id +$UUID +$IPV6 +running +128MB +1"
expect_ok --server "$SERVER" vm freeze "$vm_id"
expect_line "Frozen VM $vm_id"

journey_end
