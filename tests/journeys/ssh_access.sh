#!/bin/bash
# Reaching VMs over SSH: a key made with ssh-keygen registered with the project and linked
# to its private key, the duplicate-key path, SSH client configuration, and `orvex ssh`
# handing over to an `ssh` that only records its arguments.
# Usage: ssh_access.sh ORVEX ORVEX-EMULATOR
source "$(dirname "$0")/lib.sh"
command -v ssh-keygen >/dev/null || { echo "no ssh-keygen installed: skipped"; exit 77; }
journey_begin "$@"

signup_and_verify sam@example.com sam-pass-123
config=$HOME/.orvex/config.yaml

step "no VMs, no keys"
expect_ok ssh-config
expect_stdout <<<"# No VMs found. Run 'orvex vm spawn' to create one."
expect_ok ssh-key list
expect_stdout <<<"No SSH keys found for this project. Run 'orvex ssh-key add <key-file>' to register one."

step "register a new ed25519 key; its private key is remembered for orvex ssh"
mkdir -m 0700 "$HOME/.ssh"
ssh-keygen -q -t ed25519 -N '' -C sam@laptop -f "$HOME/.ssh/id_ed25519"
fingerprint=$(ssh-keygen -l -f "$HOME/.ssh/id_ed25519.pub" | awk '{ print $2 }')
fp_re=$(re "$fingerprint")
home_re=$(re "$HOME")
expect_ok ssh-key add "$HOME/.ssh/id_ed25519.pub" --name laptop
expect_lines 'SSH key registered:' "  ID:          $UUID" '  Name:        laptop' "  Fingerprint: $fp_re" \
    '  Expires:     .*' "  Private key: $home_re/.ssh/id_ed25519 \\(saved for 'orvex ssh'\\)" '' \
    'Key will be injected into VMs at spawn time\.'
take laptop_id ID
sed -n '/^ssh_keys:$/,/^[^ ]/s/^ \{1,\}//p' "$config" | grep -qxF "$fingerprint: $HOME/.ssh/id_ed25519" ||
    fail "no ssh_keys entry for $fingerprint in $config" "$(cat "$config")"

step "the same key again from a file links it instead of failing"
# shellcheck disable=SC2088 # orvex expands the ~ itself
expect_ok ssh-key add '~/.ssh/id_ed25519.pub'
expect_stdout <<EOF
Key already registered. Linked local key for 'orvex ssh':
  Fingerprint: $fingerprint
  Private key: $HOME/.ssh/id_ed25519
EOF

step "the same key piped in has no private key to link: the duplicate error stands"
STDIN_TEXT=$(cat "$HOME/.ssh/id_ed25519.pub") expect_fail ssh-key add -
expect_error_like "API error 409 \\(DUPLICATE_KEY\\): .*$fp_re"

step "a second key from a file not ending in .pub: a generated name and no link"
ssh-keygen -q -t ed25519 -N '' -C sam@ci -f "$HOME/ci_key"
cp "$HOME/ci_key.pub" "$HOME/ci_key.public"
ci_fingerprint=$(ssh-keygen -l -f "$HOME/ci_key.pub" | awk '{ print $2 }')
ci_fp_re=$(re "$ci_fingerprint")
expect_ok ssh-key add "$HOME/ci_key.public"
expect_lines 'SSH key registered:' "  ID:          $UUID" '  Name:        [a-z]+-[a-z]+' \
    "  Fingerprint: $ci_fp_re" '  Expires:     .*' '' 'Key will be injected into VMs at spawn time\.'
take ci_id ID
take ci_name Name
grep -qF "$ci_fingerprint" "$config" && fail "a key without a private key path was linked"

step "the project's keys"
expect_ok ssh-key list
expect_lines 'ID +NAME +FINGERPRINT +EXPIRES' "$laptop_id +laptop +$fp_re +.*" \
    "$ci_id +$ci_name +$ci_fp_re +.*" '' 'Total: 2 key\(s\)'

step "a VM shows its project's keys; ssh-config has a block for it"
expect_ok vm spawn --tier nano
take vm_id ID
take vm_ip IPv6
expect_ok vm show "$vm_id"
expect_lines "VM $vm_id" "  Project:  $UUID" '  State:    running' "  IPv6:     $vm_ip" '  Memory:   128 MB' \
    '  vCPU:     1' "  Created:  $TIMESTAMP" '' 'SSH Access:' "  ssh ubuntu@$vm_ip" '' 'SSH Keys \(project\):' \
    "  laptop  $fp_re" "  $ci_name  $ci_fp_re"
expect_ok vm spawn --tier nano
take frozen_id ID
take frozen_ip IPv6
expect_ok vm freeze "$frozen_id"
expect_ok ssh-config
expect_stdout <<EOF
# Orvex VM SSH configuration
# Add this to your ~/.ssh/config file

Host orvex-vm-${vm_id:0:8}
  HostName $vm_ip
  User ubuntu

Host orvex-vm-${frozen_id:0:8}
  HostName $frozen_ip
  User ubuntu

EOF

step "orvex ssh hands over to ssh with the linked identity"
mkdir "$WORK/bin"
cat >"$WORK/bin/ssh" <<EOF
#!/bin/sh
printf '%s\n' "\$@" >"$WORK/ssh-argv"
exit 0
EOF
chmod +x "$WORK/bin/ssh"
# expect_ssh_argv ARG...: the stand-in ssh was run with exactly these arguments.
expect_ssh_argv() {
    local want
    want=$(printf '%s\n' "$@")
    [ "$(cat "$WORK/ssh-argv" 2>/dev/null)" = "$want" ] ||
        fail "ssh was run with other arguments: $(cat "$WORK/ssh-argv" 2>/dev/null)" "$want"
    rm -f "$WORK/ssh-argv"
}
PATH=$WORK/bin:$PATH run ssh "${vm_id:0:8}" -v
expect_status 0
expect_stdout </dev/null
expect_stderr <<<"Connecting to ubuntu@$vm_ip..."
expect_ssh_argv "ubuntu@$vm_ip" -i "$HOME/.ssh/id_ed25519" -v

step "the stand-in's exit status is the command's, and an identity given by hand stands"
sed -i 's/^exit 0$/exit 3/' "$WORK/bin/ssh"
PATH=$WORK/bin:$PATH run ssh -i "$HOME/ci_key" "$vm_id" -p 22
expect_status 3
expect_ssh_argv "ubuntu@$vm_ip" -i "$HOME/ci_key" -p 22

step "orvex ssh refuses a frozen VM and an unknown one"
PATH=$WORK/bin:$PATH expect_fail ssh "$frozen_id"
expect_error "VM $frozen_id is not running (state: frozen)"
PATH=$WORK/bin:$PATH expect_fail ssh ffffffff
expect_error 'VM "ffffffff" not found'
[ ! -e "$WORK/ssh-argv" ] || fail "ssh was run for a VM that cannot be reached"

step "revoke the linked key: it is marked, and orvex ssh no longer offers it"
expect_ok ssh-key revoke "$laptop_id"
expect_stdout <<<"Revoked SSH key $laptop_id"
expect_ok ssh-key list
expect_line "$laptop_id +laptop +$fp_re +.* \\[REVOKED\\]"
expect_fail ssh-key rm "$laptop_id"
expect_error_like 'revoke SSH key: API error 409 \(INVALID_STATE\): .+'
sed -i 's/^exit 3$/exit 0/' "$WORK/bin/ssh"
PATH=$WORK/bin:$PATH run ssh "${vm_id:0:8}"
expect_status 0
expect_ssh_argv "ubuntu@$vm_ip"

step "a revoked key may be registered again"
expect_ok ssh-key add "$HOME/.ssh/id_ed25519.pub" --name laptop-again
expect_line "  Fingerprint: $fp_re"

journey_end
