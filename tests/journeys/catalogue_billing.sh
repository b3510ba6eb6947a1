#!/bin/bash
# The catalogue before signing up, then what VMs cost: the balance and its transactions,
# and the usage history with date ranges, as text and as JSON.
# Usage: catalogue_billing.sh ORVEX ORVEX-EMULATOR
source "$(dirname "$0")/lib.sh"
journey_begin "$@"

step "the catalogue needs no account"
expect_ok --server "$SERVER" blueprints list
expect_stdout <<'EOF'
ID             NAME           DESCRIPTION                    MIN MEM  MIN VCPU
base           Base           Minimal Ubuntu 24.04 with SSH  128MB    1
claude-native  Claude Native  Claude Code with Node.js 22    2048MB   1
python-agent   Python Agent   Python AI agent runtime        512MB    1
opencode       OpenCode       OpenCode with OAuth            2048MB   1
ubuntu-dev     Ubuntu Dev     Ubuntu 24.04 with build tools  512MB    1

Total: 5 blueprint(s)

Use 'orvex blueprints show <id>' for details
EOF
expect_ok --server "$SERVER" blueprints show python-agent
expect_lines 'Blueprint: python-agent' '  Name:         Python Agent' '  Version:      .+' \
    '  Description:  Python AI agent runtime' '' 'Requirements:' '  Min Memory:   512 MB' \
    '  Recommended:  1024 MB' '  Min vCPU:     1' '' 'Tools:' '  .+' '' 'Tags:' '  .+'
expect_fail --server "$SERVER" blueprints show windows
expect_error_like 'get blueprint: API error 404 \(NOT_FOUND\): .+'
expect_ok --server "$SERVER" tiers list
expect_stdout <<'EOF'
ID        NAME      VCPU  MEMORY  DISK  PRICE (OCU/min)
nano      Nano      1     128MB   1GB   0.01
micro     Micro     1     512MB   4GB   0.02
small     Small     1     1024MB  8GB   0.04
dev       Dev       2     2048MB  16GB  0.08
dev-plus  Dev Plus  4     4096MB  32GB  0.16

Total: 5 tier(s)

Use 'orvex tiers show <id>' for details
EOF
expect_ok --server "$SERVER" tiers show dev
expect_lines 'Tier: dev' '  Name:      Dev' '  vCPU:      2' '  Memory:    2048 MB' '  Disk:      16 GB' \
    '  Price:     0.08 OCU/min' '(  Description: .+)?'
expect_fail --server "$SERVER" tiers show medium
expect_error_like 'get tier: API error 404 \(NOT_FOUND\): .+'

step "the balance is the service's to refuse without a key"
expect_fail --server "$SERVER" balance
expect_error_like 'get balance: API error 401 \(UNAUTHORIZED\): .+'

signup_and_verify bea@example.com bea-pass-123

step "a new account's balance: the welcome credit"
expect_ok balance
expect_lines '' '  Current Balance: 100\.00 OCU' '  Last Updated:    [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}' '' \
    'Recent Transactions:' '' 'DATE +TYPE +AMOUNT +DESCRIPTION' '---- +---- +------ +-----------' \
    '[0-9]{4}-[0-9]{2}-[0-9]{2} +credit +\+100\.00 OCU +.+' '' 'Showing 1 transaction\(s\)'
expect_ok balance --json
expect_json_layout
expect_json 'keys_unsorted == ["project_id", "balance", "updated_at", "transactions"] and .balance == 100'
expect_json '.transactions | length == 1 and (.[0] | keys_unsorted == ["id", "type", "amount", "description", "created_at"])'
expect_json '.transactions[0] | .type == "credit" and .amount == 100'

step "no usage before the first VM"
expect_ok usage
expect_stdout <<<"No usage records found."
expect_ok usage --json
expect_stdout <<'EOF'
{
  "records": [],
  "count": 0,
  "total_ocus": 0
}
EOF

step "two VMs: one frozen (its usage closes and is billed), one still running"
expect_ok vm spawn --tier dev
take frozen_vm ID
expect_ok vm spawn --tier nano
take running_vm ID
expect_ok vm freeze "$frozen_vm"
expect_ok usage
expect_lines 'Running VMs:' 'VM ID +TIER +START +DURATION +OCUs' \
    "$running_vm +nano +[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2} +[0-9]+m \\(running\\) +-" '' \
    'Completed Usage History:' 'VM ID +TIER +START +DURATION +OCUs' \
    "$frozen_vm +dev +[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2} +[0-9]+m +[0-9]+\\.[0-9]{2}" '' \
    'Total: 2 record\(s\), [0-9]+\.[0-9]{2} OCUs consumed'
expect_ok usage --json
expect_json_layout
expect_json 'keys_unsorted == ["records", "count", "total_ocus"] and .count == 2'
expect_json '.records | map(select(.vm_id == "'"$running_vm"'")) | length == 1 and (.[0] | has("end_time") | not)'
expect_json '.records | map(select(.vm_id == "'"$frozen_vm"'")) | length == 1 and (.[0].end_time | length) > 0'
expect_json '.records[0] | keys_unsorted - ["end_time"] == ["id", "project_id", "vm_id", "tier_id", "start_time", "ocus"]'
expect_ok balance
expect_line '[0-9]{4}-[0-9]{2}-[0-9]{2} +debit +-[0-9]+\.[0-9]{2} OCU +.+'
expect_line 'Showing 2 transaction\(s\)'

step "usage in a date range that holds today, and in ranges that do not"
yesterday=$(date -u -d yesterday +%F)
tomorrow=$(date -u -d tomorrow +%F)
expect_ok usage --since "$yesterday" --until "$tomorrow"
expect_line 'Total: 2 record\(s\), [0-9]+\.[0-9]{2} OCUs consumed'
expect_ok usage --since "$(date -u -d '+2 days' +%F)"
expect_stdout <<<"No usage records found."
expect_ok usage --until 2001-01-01
expect_stdout <<<"No usage records found."
expect_ok usage --since 2024-02-29 --until "$tomorrow" --json
expect_json '.count == 2'

step "dates that are no calendar dates are refused before any request"
expect_fail usage --since 2025-02-29
expect_error 'invalid date format for --since: "2025-02-29" (expected YYYY-MM-DD)'
expect_fail usage --since 2026-01-01 --until 2026/01/31
expect_error 'invalid date format for --until: "2026/01/31" (expected YYYY-MM-DD)'

step "deleting the running VM closes its usage too"
expect_ok vm delete "$running_vm"
expect_ok usage
expect_no_line 'Running VMs:'
expect_line "$running_vm +nano +.+ +[0-9]+m +[0-9]+\\.[0-9]{2}"

journey_end
