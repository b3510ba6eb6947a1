#!/bin/bash
# A key the service does not know: refused at login without being stored, and, when one is
# already stored (made up, or revoked since), every command reports the service's 401.
# Usage: fault_wrong_key.sh ORVEX ORVEX-EMULATOR
source "$(dirname "$0")/lib.sh"
journey_begin "$@"

config=$HOME/.orvex/config.yaml
made_up=orx_000000000000000000000000000000000000000000000000

step "login with a key the service does not know"
expect_fail --server "$SERVER" login --api-key "$made_up"
expect_error "invalid API key"
[ ! -e "$config" ] || fail "a refused login wrote $config"

step "a made-up key in the configuration file"
mkdir -m 0700 "$HOME/.orvex"
printf 'server_url: %s\napi_key: %s\n' "$SERVER" "$made_up" >"$config"
chmod 600 "$config"
expect_fail vm list
expect_error_like 'list VMs: API error 401 \(UNAUTHORIZED\): .+'
expect_fail show
expect_error_like 'get account info: API error 401 \(UNAUTHORIZED\): .+'
expect_fail balance
expect_error_like 'get balance: API error 401 \(UNAUTHORIZED\): .+'
expect_fail swarm list
expect_error_like 'list swarms: API error 401 \(UNAUTHORIZED\): .+'
expect_fail usage
expect_error_like 'list usage: API error 401 \(UNAUTHORIZED\): .+'
expect_fail vm spawn
expect_error_like 'list projects: API error 401 \(UNAUTHORIZED\): .+'

step "the catalogue sends no key, so a wrong one does not matter"
expect_ok tiers show nano
expect_line 'Tier: nano'

step "a real account revokes the key this client uses"
signup_and_verify hal@example.com hal-pass-123
expect_ok keys list
own_id=$(awk 'NR > 1 && $2 == "verify" { print $1 }' <<<"$OUT")
[ -n "$own_id" ] || fail "no key named verify in the listing"
own_key=$(config_value api_key)
expect_ok keys revoke "$own_id"
expect_stdout <<<"Revoked API key $own_id"
[ "$(config_value api_key)" = "$own_key" ] || fail "keys revoke changed the stored key"
expect_fail keys list
expect_error_like 'list keys: API error 401 \(UNAUTHORIZED\): .+'
expect_fail login --api-key "$own_key"
expect_error "invalid API key"

step "logging in again by password mends it"
expect_ok login hal@example.com --password hal-pass-123
expect_ok keys list
expect_line 'ID +NAME +PREFIX +CREATED'

journey_end
