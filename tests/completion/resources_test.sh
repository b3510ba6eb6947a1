#!/usr/bin/env bash
# Completion of the account's own resources, typed into real shells: bash on its own,
# bash with the bash-completion package, zsh (TAB pressed through zsh_driver.zsh) and
# fish (complete -C), against orvex-emulator over HTTPS with a fresh account holding
# VMs, swarms and SSH keys. Then the same lines against a service that accepts
# connections and never answers, against a port nobody listens on, and after logout,
# where the shells must show nothing and the service must hear nothing. Every case
# prints, as a transcript, the choices each shell offered ("offered" lines) and what
# it displayed ("shown" lines).
#
# Usage: resources_test.sh ORVEX ORVEX-EMULATOR SILENT-LISTENER

source "$(dirname "$0")/lib.sh"
EMULATOR=${2:?usage: $0 ORVEX ORVEX-EMULATOR SILENT-LISTENER}
LISTENER=${3:?usage: $0 ORVEX ORVEX-EMULATOR SILENT-LISTENER}
for tool in jq ssh-keygen; do
    if ! command -v "$tool" >/dev/null; then
        echo "$tool is not installed; skipping"
        exit 77
    fi
done
# A busy machine only makes the test slower: the emulator may take as long to start as
# the harness allows, and the listeners below are waited for without a limit.
EMULATOR_WAIT_SECONDS=${EMULATOR_WAIT_SECONDS:-300}
# shellcheck source=../../scripts/lib/emulator.sh
source "$TEST_DIR/../../scripts/lib/emulator.sh"
on_exit "rm -rf '$SCRATCH'"

# The shells to type into: bash needs zsh's zpty to be driven through a terminal.
SHELLS=()
if command -v zsh >/dev/null; then
    SHELLS+=(bash)
    if [[ -r /usr/share/bash-completion/bash_completion ]]; then
        SHELLS+=(bash-completion)
    else
        echo "skip bash-completion is not installed"
    fi
    SHELLS+=(zsh)
else
    echo "skip bash and zsh: zsh is not installed"
fi
if command -v fish >/dev/null; then
    SHELLS+=(fish)
else
    echo "skip fish is not installed"
fi
if ((${#SHELLS[@]} == 0)); then
    echo "no shell to test; skipping"
    exit 77
fi

# must ARGS...: orvex ARGS, which must succeed; its standard output in OUT.
must() {
    if ! OUT=$(timeout 60 "$ORVEX" "$@" <"${STDIN_FILE:-/dev/null}" 2>"$SCRATCH/stderr"); then
        echo "FAIL orvex $* failed:"
        cat "$SCRATCH/stderr"
        exit 1
    fi
}

# The generated scripts, one per shell.
BASH_SCRIPT=$(script_file bash)
ZSH_SCRIPT=$(script_file zsh)
FISH_SCRIPT=$(script_file fish)

# type_lines SHELL LINE...: what the shell did with each line after a TAB, as the
# driver reports it ("=== line", "list ..." and "buffer ..." lines); for fish, the
# choices of complete -C after "=== line", and fish's standard error in
# $SCRATCH/fish-stderr.
type_lines() {
    local shell=$1
    shift
    case $shell in
        bash | bash-completion)
            timeout 120 zsh -f "$TEST_DIR/zsh_driver.zsh" "$shell" "$BASH_SCRIPT" "$@" ||
                echo "driver failed: $?"
            ;;
        zsh)
            timeout 120 zsh -f "$TEST_DIR/zsh_driver.zsh" source "$ZSH_SCRIPT" "$@" ||
                echo "driver failed: $?"
            ;;
        fish)
            timeout 120 fish --no-config -c '
                source $argv[1]
                for line in $argv[2..-1]
                    echo "=== $line"
                    complete -C $line
                end
            ' "$FISH_SCRIPT" "$@" 2>"$SCRATCH/fish-stderr" || echo "fish failed: $?"
            ;;
    esac
}

section() {  # report line
    awk -v head="=== $2" '$0 == head { on = 1; next } /^=== / { on = 0 } on' <<<"$1"
}

# offered SHELL REPORT LINE: the choices the shell showed for a line, sorted, joined
# by spaces. A listing counts; without one, the word that the TAB inserted.
offered() {
    local shell=$1 part listed buffer
    part=$(section "$2" "$3")
    if [[ $shell == fish ]]; then
        cut -f1 <<<"$part" | sed '/^$/d' | sort | tr '\n' ' ' | sed 's/ $//'
        return
    fi
    listed=$(sed -n 's/^list //p' <<<"$part")
    buffer=$(sed -n 's/^buffer //p' <<<"$part")
    if [[ -n $listed ]]; then
        if [[ $shell == zsh ]]; then
            # "name -- description", several names to a line where they share one.
            sed 's/ -- .*//' <<<"$listed" | tr -s ' ' '\n'
        else
            # One choice a line, its description after it in brackets.
            awk '{ print $1 }' <<<"$listed"
        fi | sed '/^$/d' | sort | tr '\n' ' ' | sed 's/ $//'
    elif [[ $buffer != "$3" ]]; then
        buffer=${buffer% }
        echo "${buffer##* }"
    fi
}

# transcribe SHELL REPORT LINE: for the record, the choices that the shell offered for
# the line, then what the shell showed, as the driver saw it.
transcribe() {
    local got
    got=$(offered "$1" "$2" "$3")
    echo "offered $1 | '$3' | ${got:-(nothing)}"
    section "$2" "$3" | sed 's/^/shown     | /'
}

# check_offers SHELL REPORT LINE WANT: the shell offered exactly WANT for the line.
check_offers() {
    local got
    got=$(offered "$1" "$2" "$3")
    transcribe "$@"
    check "$1: '$3'" "$4" "$got"
}

# check_quiet SHELL REPORT LINE: the shell showed nothing for the line: no listing, no
# text of any kind below the prompt, the line as typed; for fish, no choice and
# nothing on standard error.
check_quiet() {
    local part
    part=$(section "$2" "$3")
    transcribe "$@"
    if [[ $1 == fish ]]; then
        check "$1: nothing for '$3'" "" "$part"
        check "$1: no error text for '$3'" "" "$(cat "$SCRATCH/fish-stderr")"
    else
        check "$1: nothing for '$3'" "buffer $3" "$part"
    fi
}

# ids_of TEXT: the first column of a listing's rows that look like IDs, sorted and
# joined by spaces.
ids_of() {
    grep -oE '^[0-9a-f]{8}-[0-9a-f-]{27}' <<<"$1" | sort | tr '\n' ' ' | sed 's/ $//'
}

# One project, the account's default: with more, the SSH keys would need one named.
echo "== a fresh account with VMs, swarms and SSH keys"
emulator_start "$EMULATOR" "$SCRATCH/emulator" || exit 1
printf 'shells-pass-123\n' >"$SCRATCH/password"
STDIN_FILE=$SCRATCH/password must --server "$SERVER" signup shells@example.com
code=$(emulator_code verification shells@example.com) || exit 1
must --server "$SERVER" verify shells@example.com --code "$code"
for _ in 1 2 3; do
    must vm spawn
done
must swarm spawn --name alpha --count 1
must swarm spawn --name beta --count 1
mkdir -p "$HOME/.ssh"
for name in laptop desk; do
    ssh-keygen -q -t ed25519 -N '' -C "$name" -f "$HOME/.ssh/$name"
    must ssh-key add "$HOME/.ssh/$name.pub" --name "$name"
done

must vm list
VMS=$(ids_of "$OUT")
must swarm list --json
SWARMS=$(jq -r '.swarms[].id' <<<"$OUT" | sort | tr '\n' ' ' | sed 's/ $//')
must tiers list
TIERS=$(awk 'NR > 1 && NF > 1 && $1 != "Total:" && $1 != "Use" { print $1 }' <<<"$OUT" |
    sort | tr '\n' ' ' | sed 's/ $//')
must ssh-key list
SSH_KEYS=$(ids_of "$OUT")
must projects list
PROJECTS=$(ids_of "$OUT")

# The shortest prefix (at least 4 hex digits) of one VM that no other VM shares.
vm=${VMS%% *}
prefix=${vm:0:4}
while (($(tr ' ' '\n' <<<"$VMS" | grep -c "^$prefix") > 1)); do
    prefix=${vm:0:${#prefix}+1}
done

echo "VMs: $VMS"
echo "swarms: $SWARMS"
echo "tiers: $TIERS"
echo "SSH keys: $SSH_KEYS"
echo "projects: $PROJECTS"

# "line|wanted choices": the account's own resources.
account_cases=(
    "orvex vm show |$VMS"
    "orvex ssh $prefix|$vm"
    "orvex vm spawn --tier |$TIERS"
    "orvex swarm destroy |$SWARMS"
    "orvex ssh-key revoke |$SSH_KEYS"
    "orvex vm spawn --project |$PROJECTS"
)
account_lines=()
for c in "${account_cases[@]}"; do
    account_lines+=("${c%%|*}")
done
# The lines that need an account, without the catalogue's tiers.
private_lines=("orvex vm show " "orvex ssh $prefix" "orvex swarm destroy " "orvex ssh-key revoke ")

echo "== the account's resources"
for shell in "${SHELLS[@]}"; do
    report=$(type_lines "$shell" "${account_lines[@]}")
    for c in "${account_cases[@]}"; do
        check_offers "$shell" "$report" "${c%%|*}" "${c#*|}"
    done
done

# A value typed in its option's own word: bash breaks the word at "=" and shows the
# values alone; zsh and fish show them with the option, as the whole word.
for shell in "${SHELLS[@]}"; do
    report=$(type_lines "$shell" "orvex vm spawn --tier=")
    want=$TIERS
    [[ $shell == zsh || $shell == fish ]] && want=$(tr ' ' '\n' <<<"$TIERS" | sed 's/^/--tier=/' | tr '\n' ' ' | sed 's/ $//')
    check_offers "$shell" "$report" "orvex vm spawn --tier=" "$want"
done

# with_server URL: points the configuration at another service, keeping the key.
with_server() {
    sed -i "s|^server_url: .*|server_url: $1|" "$HOME/.orvex/config.yaml"
}

# listener_port FILE PID: the port that the listener PID writes to FILE, once it has.
listener_port() {
    while [[ ! -s $1 ]] && kill -0 "$2" 2>/dev/null; do
        sleep 0.05
    done
    sed -n 's/^port //p' "$1"
}

"$LISTENER" >"$SCRATCH/listener.out" &
listener_pid=$!
on_exit "kill $listener_pid 2>/dev/null"
silent_port=$(listener_port "$SCRATCH/listener.out" "$listener_pid")
# A port that was free a moment ago, held by nobody now.
"$LISTENER" >"$SCRATCH/dead.out" &
dead_pid=$!
dead_port=$(listener_port "$SCRATCH/dead.out" "$dead_pid")
if [[ -z $silent_port || -z $dead_port ]]; then
    echo "FAIL the listeners did not start"
    exit 1
fi
kill "$dead_pid"
wait "$dead_pid" 2>/dev/null

for service in "silent:https://127.0.0.1:$silent_port" "dead:https://127.0.0.1:$dead_port"; do
    echo "== a service that is ${service%%:*} (${service#*:})"
    with_server "${service#*:}"
    for shell in "${SHELLS[@]}"; do
        started=${EPOCHREALTIME/[.,]/}
        report=$(type_lines "$shell" "${account_lines[@]}")
        # For the record only, never checked: the bound is the harness's time limit.
        took=$((${EPOCHREALTIME/[.,]/} - started))
        printf 'took %s: %d completions and the shell start in %d ms\n' "$shell" \
            "${#account_lines[@]}" $((took / 1000))
        for line in "${account_lines[@]}"; do
            check_quiet "$shell" "$report" "$line"
        done
    done
done
with_server "$SERVER"

echo "== after logout"
must logout
requests=$(wc -l <"$EMULATOR_LOG")
for shell in "${SHELLS[@]}"; do
    report=$(type_lines "$shell" "${private_lines[@]}")
    for line in "${private_lines[@]}"; do
        check_quiet "$shell" "$report" "$line"
    done
done
check "no request reached the service after logout" "" \
    "$(tail -n +$((requests + 1)) "$EMULATOR_LOG")"
# The catalogue needs no account: its completion still works.
for shell in "${SHELLS[@]}"; do
    report=$(type_lines "$shell" "orvex vm spawn --tier ")
    check_offers "$shell" "$report" "orvex vm spawn --tier " "$TIERS"
done

finish
