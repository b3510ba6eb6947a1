#!/bin/bash
# Usage: openssh_test.sh ORVEX-E2E ORVEX ARGV-RECORDER CASE-DIR
#
# 1. Runs each CASE-DIR/*.case.in through the e2e runner, with @SSH@ replaced by the
#    real ssh client and @RECORDER@ by the argv recorder.
# 2. Runs CASE-DIR/ssh-config.case, then feeds the output it expects (its stdout block)
#    to `ssh -F <file> -G <host>` and checks what ssh makes of each host.
# 3. Connects to every alias of that output through a user's "ProxyCommand ... %h",
#    which hands the host name to a shell: no command from the service may run.
set -u

e2e=$1 orvex=$2 recorder=$3 cases=$4

ssh_bin=$(command -v ssh) || { echo "no ssh client installed: skipped"; exit 77; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

for template in "$cases"/*.case.in; do
    case_file="$work/$(basename "${template%.in}")"
    sed -e "s|@SSH@|$ssh_bin|g" -e "s|@RECORDER@|$recorder|g" "$template" >"$case_file"
    "$e2e" "$orvex" "$case_file" || failed=1
done

"$e2e" "$orvex" "$cases/ssh-config.case" || failed=1
"$e2e" --block stdout "$cases/ssh-config.case" >"$work/config" || failed=1
mkdir -p "$work/home"

# check_host HOST KEY VALUE...: `ssh -G HOST` reads the file and resolves KEY to VALUE.
check_host() {
    local host=$1
    shift
    local resolved
    if ! resolved=$(HOME="$work/home" "$ssh_bin" -F "$work/config" -G "$host" 2>&1); then
        echo "FAIL: ssh -F config -G $host refused the configuration:"
        echo "$resolved"
        failed=1
        return
    fi
    while [ $# -gt 0 ]; do
        if ! grep -qxF -- "$1 $2" <<<"$resolved"; then
            echo "FAIL: ssh -G $host: expected the line '$1 $2', got:"
            grep -E "^$1 " <<<"$resolved"
            failed=1
        fi
        shift 2
    done
}

check_host orvex-vm-019bd895 hostname 2001:db8::1 user ubuntu port 22
check_host orvex-vm-abcdef12 hostname 2001:db8::2 user ubuntu
# No wildcard block caught this alias, and no injected block changed any other host.
check_host orvex-vm-x1 hostname 2001:db8::11 user ubuntu
check_host unrelated.example hostname unrelated.example port 22
if HOME="$work/home" "$ssh_bin" -F "$work/config" -G unrelated.example | grep -qE '^(user mallory|proxycommand )'; then
    echo "FAIL: text from the service reached another host's settings"
    failed=1
fi
# A VM ID with a space did not become the alias "ace".
check_host ace hostname ace

# The user's own configuration after ours, as `orvex ssh-config >> ~/.ssh/config` makes
# it. The proxy only notes the host it was given and ends the connection at once.
run=$work/run
mkdir -p "$run"
printf '#!/bin/sh\necho "$1" >>"%s/proxied"\n' "$run" >"$work/proxy"
chmod +x "$work/proxy"
{ cat "$work/config"; printf 'Host *\n  ProxyCommand %s %%h\n' "$work/proxy"; } >"$work/with-proxy"
for alias in 019bd895 c1 c2 c3 c4 c5 c6 c7 c8; do
    (cd "$run" && HOME="$work/home" SHELL=/bin/sh \
        "$ssh_bin" -F "$work/with-proxy" -o BatchMode=yes "orvex-vm-$alias" true) >/dev/null 2>&1
done
if compgen -G "$run/pwned-*" >/dev/null; then
    echo "FAIL: an address from the service ran a command through ProxyCommand: $(ls "$run")"
    failed=1
fi
# Only the valid VM's address reached the proxy; the others kept their alias as host.
expected=$(printf '%s\n' 2001:db8::1 orvex-vm-c{1..8})
if [ "$(cat "$run/proxied" 2>/dev/null)" != "$expected" ]; then
    echo "FAIL: the proxy was given other hosts than expected:"
    cat "$run/proxied"
    failed=1
fi

exit $failed
