#!/bin/bash
# A script's view of an account: it makes a project, a VM, an SSH key, an API key and a
# swarm, then reads every listing as JSON (projects, keys, SSH keys, the catalogue, swarms,
# VMs and the overview), hands each to a JSON parser and finds in it what it made. A
# command whose help does not offer --json yet is left out, with a note in the log.
# Usage: json_listings.sh ORVEX ORVEX-EMULATOR
source "$(dirname "$0")/lib.sh"
journey_begin "$@" "${INSTANT_WORK[@]}"

# offers_json WORDS...: the command's help lists --json.
offers_json() {
    [[ $("$ORVEX" "$@" --help 2>/dev/null) == *--json* ]]
}

# expect_json_doc ARGS...: orvex ARGS --json succeeds with one JSON document, laid out with
# two-space indentation, and nothing else on either stream.
expect_json_doc() {
    expect_ok "$@" --json
    expect_json_layout
}

signup_and_verify jo@example.com jo-pass-123
# Any valid public key line will do: the service only computes its fingerprint.
printf 'ssh-ed25519 AAAAC3NzaC1lZDI1NTE5AAAAIC6dxw8MqmnhTpPYlN33L3qjks5csRPxHC+0OeyywXQd journey\n' \
    >"$WORK/script_key.pub"

step "make a project, a VM in it, an SSH key, an API key and a swarm"
expect_json_doc projects create scripts --quota 4
expect_json 'keys_unsorted == ["id", "name", "ipv6_address", "quota_max_vms", "created_at", "updated_at"]'
expect_json '.name == "scripts" and .quota_max_vms == 4'
json_take project_id .id
[[ $project_id =~ ^$UUID$ ]] || fail "projects create --json gave no project ID"
expect_ok vm spawn "$project_id" --tier nano --blueprint base
take vm_id ID
expect_json_doc ssh-key add "$WORK/script_key.pub" --project scripts --name robot
expect_json '.name == "robot" and (.fingerprint | startswith("SHA256:")) and .revoked_at == null'
json_take ssh_key_id .id
json_take fingerprint .fingerprint
[ "$(sed -n "s|^ *$fingerprint: *||p" "$HOME/.orvex/config.yaml")" = "$WORK/script_key" ] ||
    fail "ssh-key add --json did not link the private key"
expect_json_doc keys create scripting
expect_json 'keys_unsorted == ["id", "name", "key"] and .name == "scripting" and (.key | length) > 8'
json_take api_key_id .id
json_take api_key .key
expect_ok swarm spawn --count 2 --name robots --project "$project_id"
take swarm_id ID

step "each listing as JSON holds what was made"
expect_json_doc projects list
expect_json '.count == 2 and (.projects | length) == 2'
expect_json ".projects[] | select(.id == \"$project_id\") | .name == \"scripts\" and .quota_max_vms == 4"
expect_json_doc keys list
expect_json "any(.keys[]; .id == \"$api_key_id\" and .name == \"scripting\")"
# A listing shows the prefix of a key, never the key itself.
[[ $OUT != *"$api_key"* ]] || fail "keys list --json shows a whole key"
expect_json_doc ssh-key list "$project_id"
expect_json ".count == 1 and .keys[0].id == \"$ssh_key_id\" and .keys[0].fingerprint == \"$fingerprint\""
expect_json '.keys[0].name == "robot" and .keys[0].revoked_at == null'
expect_json_doc blueprints list
expect_json '.count == (.blueprints | length) and any(.blueprints[]; .id == "base")'
expect_json_doc blueprints show base
expect_json '.id == "base" and (.tools | type) == "array"'
expect_json_doc tiers list
expect_json '.count == (.tiers | length) and any(.tiers[]; .id == "nano")'
expect_json_doc tiers show nano
expect_json '.id == "nano" and (.price_ocu_per_min | type) == "number"'
expect_json_doc swarm list
expect_json "any(.swarms[]; .id == \"$swarm_id\" and .name == \"robots\" and .vm_count == 2)"

step "the VM listings and the overview as JSON"
for words in "vm list" "list" "show"; do
    read -ra command <<<"$words"
    if ! offers_json "${command[@]}"; then
        echo "orvex $words has no --json yet: left out"
        continue
    fi
    expect_json_doc "${command[@]}"
    case $words in
        show)
            expect_json 'keys_unsorted == ["account", "projects", "vms"]'
            expect_json '.account.email == "jo@example.com"'
            expect_json "any(.projects.projects[]; .id == \"$project_id\")"
            expect_json "any(.vms.vms[]; .id == \"$vm_id\")"
            ;;
        *)
            expect_json ".count == 3 and any(.vms[]; .id == \"$vm_id\" and .project_id == \"$project_id\")"
            ;;
    esac
done

journey_end
