#!/bin/bash
# Every example command line of orvex's help texts, run as printed against the emulator.
# The journey reads the help of every command in the tree, takes the lines that run orvex
# (and the ssh line that follows ssh-config's), and runs each in a shell of its own, for an
# account of its own, fresh from signup, with the made-up values of the help (<vm-id>,
# swarm-123, job-abc123, 123456, user@example.com, ...) replaced by real ones. So a help
# text that gains an example that does not work fails here, not in a user's terminal.
#
# Left out: the help of `completion`, whose examples set up shells (writing to /etc and
# ~/.zshrc) and never reach the service; tests/completion/ runs those scripts in real shells.
# Usage: help_examples.sh ORVEX ORVEX-EMULATOR
source "$(dirname "$0")/lib.sh"
for tool in ssh ssh-keygen; do
    command -v "$tool" >/dev/null || { echo "no $tool installed: skipped"; exit 77; }
done
REAL_SSH=$(command -v ssh)
journey_begin "$@" "${INSTANT_WORK[@]}"

PASSWORD=example-pass-1

step "collect the examples from the help of every command"
examples=()
origins=()
declare -A seen=()
# The first word orvex, or a pipe into orvex, or the system's ssh.
example_line='^(orvex( |$)|[^#|]+\| *orvex( |$)|ssh )'
queue=("")
while [ ${#queue[@]} -gt 0 ]; do
    path=${queue[0]}
    queue=("${queue[@]:1}")
    read -ra words <<<"$path"
    expect_ok "${words[@]}" --help
    while IFS= read -r line; do
        line=${line#"${line%%[![:space:]]*}"}
        [[ $line =~ $example_line ]] || continue
        # The same command may stand in several help texts, with other comments after it.
        same=$(sed -E 's/[[:space:]]+#.*$//' <<<"$line")
        [ -z "${seen[$same]+set}" ] || continue
        seen[$same]=1
        examples+=("$line")
        origins+=("orvex${path:+ $path} --help")
    done <<<"${OUT%%$'\n'Usage:*}"
    for name in $(sed -n '/^Available Commands:$/,/^$/s/^  \([a-z][a-z-]*\) .*/\1/p' <<<"$OUT"); do
        case $name in
            help | completion) ;;
            *) queue+=("${path:+$path }$name") ;;
        esac
    done
done
# A floor well below today's count: an extraction that finds next to nothing is broken.
[ ${#examples[@]} -ge 40 ] || fail "only ${#examples[@]} examples found in the help texts"
printf '%s\n' "${examples[@]}"

# The key files the examples name, made once and copied into each example's home.
mkdir "$WORK/keys"
ssh-keygen -q -t ed25519 -N '' -C examples -f "$WORK/keys/id_ed25519"
ssh-keygen -q -t ed25519 -N '' -C examples-2 -f "$WORK/keys/mykey"

# Where the examples find `orvex`, and an `ssh` for `orvex ssh` to hand over to, which only
# records its arguments.
mkdir "$WORK/bin"
ln -s "$(realpath "$ORVEX")" "$WORK/bin/orvex"
cat >"$WORK/bin/ssh" <<EOF
#!/bin/sh
printf '%s\n' "\$@" >"$WORK/ssh-argv"
EOF
chmod +x "$WORK/bin/ssh"

# fresh_account N: a new HOME with the key files, and a new account logged in there.
fresh_account() {
    export HOME=$WORK/example-$1
    mkdir -p -m 0700 "$HOME/.ssh"
    cp "$WORK/keys/"* "$HOME/.ssh/"
    signup_and_verify "user$1@example.com" "$PASSWORD"
}

# needs TEXT...: the example holds one of the texts.
needs() {
    local text
    for text; do
        [[ $line == *"$text"* ]] && return 0
    done
    return 1
}

# put TEXT VALUE: every TEXT of the example becomes VALUE.
put() {
    line=${line//"$1"/"$2"}
}

# prepare N: makes what the example names and puts real values in place of made-up ones;
# sets `line` (the command to run) and `input` (its standard input).
prepare() {
    local n=$1 vm_id='' swarm_id='' job_id='' code='' who="user$1@example.com" name
    vm_ip=''
    if needs '<vm-id>' vm-abc123 019bd895 orvex-vm-abc123; then
        expect_ok vm spawn --tier=nano
        take vm_id ID
        take vm_ip IPv6
    fi
    if needs '<swarm-id>' swarm-123 job-abc123; then
        expect_ok swarm spawn --count 2 --name examples
        take swarm_id ID
    fi
    if needs job-abc123; then
        expect_ok swarm run "$swarm_id" --command true --ssh-key "$HOME/.ssh/id_ed25519"
        take job_id 'Job ID'
    fi
    # Projects named by --project or by vm spawn's argument are made under that name.
    for name in $(grep -oE -- '--project[= ][^ ]+|^orvex vm spawn [^- ][^ ]*' <<<"$line" | sed -E 's/.*[= ]//'); do
        expect_ok projects create "$name"
    done
    case $line in
        "orvex signup"*) who=new$n@example.com ;;
        "orvex verify"*)
            who=pending$n@example.com
            with_stdin "$PASSWORD"$'\n' signup "$who"
            code=$(emulator_code verification "$who") || fail "no verification code for $who"
            ;;
        "orvex reset-password-confirm"*)
            expect_ok reset-password --email "$who"
            code=$(emulator_code reset "$who") || fail "no reset code for $who"
            ;;
    esac
    # Prompts: the address when the example does not give it, then the password.
    if needs user@example.com; then
        input=$PASSWORD$'\n'
    else
        input=$who$'\n'$PASSWORD$'\n'
    fi
    put orvex-vm-abc123 "orvex-vm-${vm_id:0:8}"
    put '<vm-id>' "$vm_id"
    put vm-abc123 "$vm_id"
    put 019bd895 "${vm_id:0:8}"
    put '<swarm-id>' "$swarm_id"
    put swarm-123 "$swarm_id"
    put job-abc123 "$job_id"
    put YOUR_API_KEY "$(config_value api_key)"
    put 123456 "$code"
    put user@example.com "$who"
    # The run and scatter examples leave out --ssh-key, which both commands require.
    local head='^orvex swarm (run|scatter) [^ ]+'
    if [[ $line =~ $head ]] && ! needs --ssh-key; then
        line="${BASH_REMATCH[0]} --ssh-key ~/.ssh/id_ed25519${line#"${BASH_REMATCH[0]}"}"
    fi
    # The system's ssh example connects through what the ssh-config example before it
    # appended; -G prints the configuration it would use instead of connecting, and -F
    # names the file, since ssh looks for ~/.ssh/config in the password database's home.
    if [[ $line == "ssh "* ]]; then
        expect_ok ssh-config
        printf '%s' "$OUT" >>"$HOME/.ssh/config"
        line="$REAL_SSH -G -F ~/.ssh/config ${line#ssh }"
    fi
}

# run_example: runs `line` with bash in HOME, with `input` on standard input.
run_example() {
    LAST_COMMAND=$line
    printf '$ %s\n' "$line"
    printf '%s' "$input" >"$WORK/stdin"
    rm -f "$WORK/ssh-argv"
    STATUS=0
    (cd "$HOME" && PATH=$WORK/bin:$PATH timeout -k 5 "$COMMAND_TIMEOUT" bash -c "$line") \
        <"$WORK/stdin" >"$WORK/stdout" 2>"$WORK/stderr" || STATUS=$?
    OUT=$(cat "$WORK/stdout"; echo .)
    OUT=${OUT%.}
    ERR=$(cat "$WORK/stderr"; echo .)
    ERR=${ERR%.}
    if [ "$STATUS" -eq 124 ] || [ "$STATUS" -eq 137 ]; then
        fail "the example did not end within ${COMMAND_TIMEOUT}s"
    fi
    if grep -qE 'ERROR: [A-Za-z]+Sanitizer|runtime error:|SUMMARY: [A-Za-z]+Sanitizer' "$WORK/stderr"; then
        fail "sanitizer report from orvex"
    fi
    [ "$STATUS" -eq 0 ] || fail "the example failed"
}

for i in "${!examples[@]}"; do
    n=$((i + 1))
    line=${examples[i]}
    step "example $n of ${#examples[@]}, from ${origins[i]}: $line"
    fresh_account "$n"
    prepare "$n"
    run_example
    case $line in
        "orvex ssh "*)
            grep -qxF "ubuntu@$vm_ip" "$WORK/ssh-argv" 2>/dev/null ||
                fail "ssh was not handed the VM's address" "ubuntu@$vm_ip"
            ;;
        *" -G "*)
            # ssh prints the address without the leading zeros of its groups.
            expect_line "hostname $(re "$(sed -E 's/(^|:)0+([0-9a-f])/\1\2/g' <<<"$vm_ip")")"
            expect_line 'user ubuntu'
            ;;
    esac
done

journey_end
