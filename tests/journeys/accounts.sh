#!/bin/bash
# A new user's account from signup to logout: verification, the overview, logging in by
# password and by API key, API keys, a forgotten password, and projects chosen with and
# without naming them.
# Usage: accounts.sh ORVEX ORVEX-EMULATOR
source "$(dirname "$0")/lib.sh"
journey_begin "$@"

email=ann@example.com
config=$HOME/.orvex/config.yaml

step "signup reads the password from standard input when it is not a terminal"
with_stdin $'first-pass-1\n' --server "$SERVER" signup "$email"
expect_lines 'Password: .+' '' "Run 'orvex verify' with the code to complete registration\."
[ ! -e "$config" ] || fail "signup wrote a configuration file"

step "a wrong verification code is refused and nothing is saved"
expect_fail --server "$SERVER" verify "$email" --code 000000
expect_error_like 'verify: API error 4[0-9]{2} \([A-Z_]+\): .+'
[ ! -e "$config" ] || fail "a refused verification wrote a configuration file"

step "verify with the code from the e-mail logs the user in"
code=$(emulator_code verification "$email") || fail "no verification code"
expect_ok --server "$SERVER" verify "$email" --code "$code"
expect_stdout <<EOF
Verification successful!
API key saved to $config

You're now logged in. Try 'orvex projects list' to get started.
EOF
[ "$(config_value server_url)" = "$SERVER" ] || fail "server_url is not $SERVER in $config"
[[ $(config_value api_key) =~ ^orx_[0-9a-f]{48}$ ]] || fail "no API key in $config"
[ "$(stat -c %a "$config")" = 600 ] || fail "$config is not mode 0600"
verify_key=$(config_value api_key)

step "signing up again with a verified address is refused"
expect_fail signup "$email" --password other-pass-1
expect_error_like 'signup: API error 409 \(ALREADY_EXISTS\): .+'

step "the account overview"
expect_ok show
expect_lines "Account: $email \\($UUID\\)" 'Projects: 1' 'VMs: 0' '' "Run 'orvex vms list' for details\."

step "config show masks the key that verify saved; config get reads the saved server URL"
expect_ok config show
expect_stdout <<EOF
Server URL:   $SERVER
API Key:      ${verify_key:0:4}...${verify_key: -4}
SSH Identity: (not set - using system default)
EOF
expect_ok config get server_url
expect_stdout <<<"$SERVER"

step "logout keeps the server URL and drops the key; a second logout has nothing to do"
expect_ok logout
expect_stdout <<EOF
Logged out successfully
Credentials removed from $config
EOF
[ "$(config_value server_url)" = "$SERVER" ] || fail "logout dropped the server URL"
[ -z "$(config_value api_key | tr -d "\"'")" ] || fail "logout left the API key in $config"
expect_ok logout
expect_stdout <<<"Logged out (already not logged in)"
expect_fail projects list
expect_error "not logged in, run 'orvex login' first"

step "login with a wrong password is refused"
expect_fail login "$email" --password not-the-password
expect_error_like 'login: API error 401 \(UNAUTHORIZED\): .+'

step "login by e-mail and password (read from standard input) issues a new key"
with_stdin $'first-pass-1\n' login "$email"
expect_stdout <<EOF
Password: Login successful!
API key saved to $config

You're now logged in. Try 'orvex projects list' to get started.
EOF
login_key=$(config_value api_key)
[[ $login_key =~ ^orx_[0-9a-f]{48}$ ]] && [ "$login_key" != "$verify_key" ] ||
    fail "the login did not store a new key"

step "API keys: the listing shows prefixes only"
expect_ok keys list
expect_lines 'ID +NAME +PREFIX +CREATED' \
    "$UUID +verify +${verify_key:0:12} +$TIMESTAMP( \\(expires: .*\\))?" \
    "$UUID +[a-z-]+ +${login_key:0:12} +$TIMESTAMP( \\(expires: .*\\))?"
grep -qF -- "$login_key" <<<"$OUT" && fail "keys list shows a whole key"

step "create a key for a script; its secret is shown once"
expect_ok keys create ci-runner
expect_lines 'Created API key:' "  ID:   $UUID" '  Name: ci-runner' '  Key:  orx_[0-9a-f]{48}' '' \
    "⚠️  Save this key securely - it won't be shown again!"
take ci_id ID
take ci_key Key
[ "$(config_value api_key)" = "$login_key" ] || fail "keys create changed the stored key"
expect_ok keys list
expect_line "$ci_id +ci-runner +${ci_key:0:12} +$TIMESTAMP( \\(expires: .*\\))?"

step "login with that API key"
expect_ok login --api-key "$ci_key"
expect_stdout <<EOF
Logged in as $email
Config saved to $config
EOF
[ "$(config_value api_key)" = "$ci_key" ] || fail "login --api-key did not store the key"

step "a revoked key no longer logs in"
expect_ok keys create throwaway
take throwaway_id ID
take throwaway_key Key
expect_ok keys revoke "$throwaway_id"
expect_stdout <<<"Revoked API key $throwaway_id"
expect_fail login --api-key "$throwaway_key"
expect_error "invalid API key"
[ "$(config_value api_key)" = "$ci_key" ] || fail "a refused login changed the stored key"
expect_fail keys revoke "$throwaway_id"
expect_error_like 'revoke key: API error 4[0-9]{2} \([A-Z_]+\): .+'

step "a forgotten password: reset, confirm with the e-mailed code, log in with the new one"
expect_ok reset-password "$email"
expect_lines '.+' '' 'Check your email for the reset code, then run:' '  orvex reset-password-confirm'
reset_code=$(emulator_code reset "$email") || fail "no reset code"
expect_fail reset-password-confirm "$email" --code "$reset_code" --password short
expect_error "password must be at least 8 characters"
expect_ok reset-password-confirm "$email" --code "$reset_code" --password second-pass-2
expect_lines '.+' '' 'You can now log in with your new password:' '  orvex login'
[ "$(config_value api_key)" = "$ci_key" ] || fail "reset-password-confirm touched the configuration"
expect_fail reset-password-confirm "$email" --code "$reset_code" --password third-pass-3
expect_error_like 'password reset confirm: API error 4[0-9]{2} \([A-Z_]+\): .+'
expect_fail login "$email" --password first-pass-1
expect_error_like 'login: API error 401 \(UNAUTHORIZED\): .+'
expect_ok login --email "$email" --password second-pass-2
expect_line 'Login successful!'

step "a reset for an unknown address answers the same"
expect_ok reset-password nobody@example.com
expect_lines '.+' '' 'Check your email for the reset code, then run:' '  orvex reset-password-confirm'

step "projects: a second project with a limit of its own"
expect_ok projects list
expect_lines 'ID +NAME +MAX VMS' "$UUID +default +10" '' 'Total: 1 project\(s\)'
default_id=$(awk '$2 == "default" { print $1 }' <<<"$OUT")
expect_ok projects create staging --quota 3
expect_lines 'Created project:' "  ID:       $UUID" '  Name:     staging'
take staging_id ID
expect_ok projects list
expect_lines 'ID +NAME +MAX VMS' "$default_id +default +10" "$staging_id +staging +3" '' 'Total: 2 project\(s\)'
expect_fail projects create staging
expect_error_like 'create project: API error 409 \(ALREADY_EXISTS\): .+'

step "with two projects, a command that needs one lists them and asks for a choice"
expect_fail vm spawn
printf -v want 'Multiple projects found. Please specify one:\n  %s  default\n  %s  staging\nError: multiple projects found, specify project-id\n' \
    "$default_id" "$staging_id"
[ "${ERR:0:${#want}}" = "$want" ] || fail "expected the project list on standard error" "$want"
expect_error "multiple projects found, specify project-id"
expect_fail vm spawn Staging
expect_error "project not found: Staging"

step "a project chosen by name and by ID"
expect_ok vm spawn staging --tier nano
expect_line "  Project:  $staging_id"
take vm_id ID
expect_ok ssh-key list "$staging_id"
expect_stdout <<<"No SSH keys found for this project. Run 'orvex ssh-key add <key-file>' to register one."

step "a project with VMs, and the last project, cannot be deleted"
expect_fail project delete "$staging_id"
expect_error_like 'delete project: API error 409 \(INVALID_STATE\): .+'
expect_ok vm delete "$vm_id"
expect_ok project delete "$staging_id"
expect_stdout <<<"Deleted project $staging_id"
expect_ok projects list
expect_lines 'ID +NAME +MAX VMS' "$default_id +default +10" '' 'Total: 1 project\(s\)'
expect_fail project delete "$default_id"
expect_error_like 'delete project: API error 409 \(INVALID_STATE\): .+'

step "with one project again, no choice is needed"
expect_ok ssh-key list
expect_stdout <<<"No SSH keys found for this project. Run 'orvex ssh-key add <key-file>' to register one."

step "logout"
expect_ok logout
expect_line 'Logged out successfully'
expect_fail show
expect_error "not logged in, run 'orvex login' first"

journey_end
