# Types command lines into a real interactive zsh, through the zsh/zpty module, with
# a completion script loaded by compinit's own machinery, presses TAB after each
# line and reports what zsh did. It drives a real interactive bash the same way,
# with readline's own TAB, and a real interactive fish.
#
# Usage: zsh -f zsh_driver.zsh source <script file> <line>...
#        zsh -f zsh_driver.zsh fpath <directory holding _orvex> <line>...
#        zsh -f zsh_driver.zsh bash <script file> <line>...
#        zsh -f zsh_driver.zsh bash-completion <script file> <line>...
#        zsh -f zsh_driver.zsh fish <script file> <line>...
#
# The bash modes load the script into bash on its own, or after the bash-completion
# package. For each line it prints "=== <line>", one "list <text>" per line of the
# listing that the shell printed below the prompt (none when it printed none), and
# "buffer <command line after the TAB>". With DRIVER_ENTER=1 in the environment it
# then presses Enter, so that the shell runs the line as the TAB left it, and waits
# until the shell has run it.

setopt extended_glob no_unset
zmodload zsh/zpty zsh/zselect || exit 1

mode=$1 file=$2
shift 2

# The interactive shell's set-up goes into its own start-up file, so that nothing is typed
# before its line editor runs.
rcdir=$(mktemp -d) || exit 1
trap 'zpty -d shell 2>/dev/null; rm -rf $rcdir' EXIT
write_zshrc() {
    print -r -- 'PS1="%% " PS2= RPS1= LISTMAX=100000'
    # list_ambiguous would list nothing where the TAB inserts the start that all choices
    # share (two random IDs share their first digit one time in sixteen).
    print -r -- 'unsetopt prompt_sp zle_bracketed_paste beep list_ambiguous'
    print -r -- 'stty rows 200 columns 120 2>/dev/null; LINES=200 COLUMNS=120'
    if [[ $mode == fpath ]]; then
        print -r -- "fpath=(${(q)file} \$fpath)"
        print -r -- 'autoload -U compinit; compinit -u -D'
    else
        print -r -- 'autoload -U compinit; compinit -u -D'
        print -r -- "source ${(q)file}"
    fi
    # Ctrl-X Ctrl-D prints the command line, clears it and prints a marker; Ctrl-X
    # Ctrl-B does the same but keeps the line.
    print -r -- '__dump() { zle -I; print -r -- "@@BUFFER<$BUFFER>@@"; BUFFER=; print -r -- "@@END@@" }'
    print -r -- '__show() { zle -I; print -r -- "@@BUFFER<$BUFFER>@@"; print -r -- "@@END@@" }'
    print -r -- 'zle -N __dump; bindkey "^X^D" __dump; zle -N __show; bindkey "^X^B" __show'
    print -r -- 'print -r -- "@@READY@@"'
}

# One TAB lists several choices at once (as a second TAB would), one choice a line
# with its description, and never asks before a long listing.
write_bashrc() {
    print -r -- "PS1='% ' PS2= PROMPT_COMMAND="
    print -r -- 'stty rows 200 columns 120 2>/dev/null; LINES=200 COLUMNS=120'
    if [[ $mode == bash-completion ]]; then
        print -r -- 'source /usr/share/bash-completion/bash_completion'
    fi
    print -r -- "source ${(q)file}"
    print -r -- "bind 'set bell-style none'"
    print -r -- "bind 'set show-all-if-ambiguous on'"
    print -r -- "bind 'set completion-query-items 0'"
    print -r -- "bind 'set page-completions off'"
    print -r -- "bind 'set completion-display-width 0'"
    print -r -- "bind 'set enable-bracketed-paste off'"
    print -r -- '__dump() { printf "@@BUFFER<%s>@@\n" "$READLINE_LINE"; READLINE_LINE=; READLINE_POINT=0; printf "@@END@@\n"; }'
    print -r -- '__show() { printf "@@BUFFER<%s>@@\n@@END@@\n" "$READLINE_LINE"; }'
    print -r -- "bind -x '\"\\C-x\\C-d\": __dump'"
    print -r -- "bind -x '\"\\C-x\\C-b\": __show'"
    print -r -- 'printf "@@READY@@\n"'
}

# Fish's own TAB; the first one inserts what the choices have in common, as in the
# other shells.
write_fishrc() {
    print -r -- "function fish_prompt; printf '%% '; end"
    print -r -- 'function fish_right_prompt; end'
    print -r -- 'set -g fish_greeting'
    print -r -- 'set -g fish_autosuggestion_enabled 0'
    print -r -- "source ${(q)file}"
    # Fish prints from a key binding where the cursor stands: on the command line.
    print -r -- 'function __dump; echo; echo "@@BUFFER<"(commandline)">@@"; commandline ""; echo "@@END@@"; commandline -f repaint; end'
    print -r -- 'function __show; echo; echo "@@BUFFER<"(commandline)">@@"; echo "@@END@@"; commandline -f repaint; end'
    print -r -- 'bind \cx\cd __dump; bind \cx\cb __show'
    print -r -- "printf '@@READY@@\\n'"
}

case $mode in
    (bash | bash-completion)
        write_bashrc >$rcdir/.bashrc
        shell_command="bash --noprofile --rcfile ${(q)rcdir}/.bashrc -i"
        ;;
    (fish)
        write_fishrc >$rcdir/rc.fish
        shell_command="fish --no-config -i -C ${(q)${:-source $rcdir/rc.fish}}"
        ;;
    (*)
        write_zshrc >$rcdir/.zshrc
        # -d: no global start-up files, only the .zshrc above.
        shell_command="ZDOTDIR=${(q)rcdir} zsh -d -i"
        ;;
esac

# Output read but not yet consumed by read_until.
pending=

# Reads the shell's output until it holds the marker; gives up after 30 seconds.
wait_for() {
    local marker=$1 chunk deadline=$((SECONDS + 30))
    while [[ $pending != *$marker* ]]; do
        if zpty -r -t shell chunk; then
            pending+=$chunk
        elif ((SECONDS > deadline)); then
            print -r -- "timed out waiting for $marker; the shell wrote: ${(q+)pending}" >&2
            exit 1
        else
            zselect -t 5
        fi
    done
}

# Reads the shell's output up to the marker into REPLY.
read_until() {
    wait_for $1
    REPLY=${pending%%$1*}$1
    pending=${pending#*$1}
}

zpty shell "$shell_command" || exit 1
# Typing starts at a prompt: the line editor is running.
read_until '@@READY@@'
wait_for '% '

enter=${DRIVER_ENTER:-0}
for line in "$@"; do
    if (( enter )); then
        zpty -w -n shell "$line"$'\t\C-x\C-b'
    else
        zpty -w -n shell "$line"$'\t\C-x\C-d'
    fi
    read_until '@@END@@'
    print -r -- "=== $line"
    if [[ $mode == (bash*|fish) ]]; then
        # Readline and fish go back to the start of the line to redraw it: the
        # prompt they leave there is a line of its own.
        out=${REPLY//$'\r'/$'\n'}
    else
        out=${REPLY//$'\r'/}
    fi
    out=${out//$'\a'/}
    out=${out//$'\e'\[[0-9;?]#[A-Za-z]/}
    for text in "${(@f)out}"; do
        text=${text%%[[:space:]]#}
        case $text in
            # Fish marks the end of a command's output that lacked a final newline.
            ('' | '%' | '% '* | '@@END@@' | '⏎') ;;
            ('@@BUFFER<'*'>@@') text=${text#@@BUFFER<}; print -r -- "buffer ${text%>@@}" ;;
            (*) print -r -- "list $text" ;;
        esac
    done
    if (( enter )); then
        # The line runs, then a command whose output says that it has: the marker
        # appears only in what the shell prints, never in what it echoes.
        zpty -w -n shell $'\r'"printf '@@%s@@\\n' RAN"$'\r'
        read_until '@@RAN@@'
    fi
    # Zsh and fish read what was typed before their next prompt as one paste;
    # readline keeps reading the same line, so it needs no wait.
    [[ $mode == bash* ]] || wait_for '% '
done
