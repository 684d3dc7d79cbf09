#!/usr/bin/env bash
# Full-screen programs in the terminal bridge, in tmux, speech to a
# transcript, as a new user meets them: leaving a pager, an editor or a
# dialog box puts the shell's screen back unheard and says only the prompt
# that comes under it.
#
#   tests/e2e/tmux_full_screen_programs.sh path/to/yaro
set -u
. "$(dirname "$0")/lib.sh"
require tmux bash

mark() { lines_before=$(wc -l <"$TRANSCRIPT"); }
said_since_mark() { tail -n +$((lines_before + 1)) "$TRANSCRIPT" >"$WORK/since"; utterances "$WORK/since"; }
settled() { wait_for 60 quiet_for 2; }
# Types a command line, lets its echo be said, and presses Enter.
run() {
    tmux_ send-keys -t e2e -l "$1"
    settled
    mark
    tmux_ send-keys -t e2e Enter
}

seq 1 100 | sed 's/^/page line /' >"$WORK/hundred.txt"
start_program shell bash --norc --noprofile
wait_for 20 screen_has 'yaro$'

# --- Leaving a program that drew on the alternate screen ----------------------
# What the shell showed before comes back as it was: heard again it would be
# a whole screen of old lines after every pager and editor.
leaves_quietly() {
    local what=$1 program=$2 shows=$3 quit=$4
    run "clear; echo the shell line before; $program"
    wait_for 20 screen_has "$shows"
    settled
    mark
    tmux_ send-keys -t e2e "$quit"
    [ "$quit" = Escape ] || [ "$quit" = q ] || tmux_ send-keys -t e2e Enter
    wait_for 20 screen_lacks "$shows"
    settled
    check "$what: leaving it says the prompt, not the shell's lines put back" \
        test "$(said_since_mark | grep -c 'the shell line before\|yaro\$ *clear')" -eq 0
    check "$what: the prompt under them is heard" test "$(said_since_mark | grep -c 'yaro\$')" -eq 1
    echo "heard: $(said_since_mark | tr '\n' '|')"
}
leaves_quietly less "less $WORK/hundred.txt" 'page line 24' q
leaves_quietly vim "vim -u NONE -n $WORK/hundred.txt" 'page line 24' ':q'
require_tool() { command -v "$1" >/dev/null; }
if require_tool whiptail; then
    leaves_quietly whiptail "whiptail --yesno 'Go on?' 8 30" 'Go on?' Escape
fi

tally
