#!/usr/bin/env bash
# Full-screen programs in the terminal bridge, in tmux, speech to a
# transcript, as a new user meets them: leaving a pager, an editor or a
# dialog box puts the shell's screen back unheard and says only the prompt
# that comes under it; an editor's first screen is heard once; Up and Down
# in a pager read the line that came in;
# a new screen is heard in its order, not its highlight first; Tab to a
# button says the button.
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

# --- An editor's first screen ------------------------------------------------
# vim draws its first screen, learns what the terminal is from its answers
# and draws it all again: heard once, a tilde a row.
run "clear; vim --clean -n $WORK/new.txt"
wait_for 20 screen_has '[New]'
settled
check "vim: its first screen is heard once" test "$(said_since_mark | grep -c '^~')" -eq 23
tmux_ send-keys -t e2e ':q'
tmux_ send-keys -t e2e Enter
wait_for 20 screen_lacks '[New]'
settled

# --- Up and Down in a pager -------------------------------------------------
# The pager keeps its cursor on its status line (here its long prompt, in
# reverse video): what is read after the key is the line that came in.
run "clear; less -M $WORK/hundred.txt"
wait_for 20 screen_has 'page line 24'
settled
read_after=""
for key in Down Down Up; do
    mark
    tmux_ send-keys -t e2e $key
    settled
    read_after="$read_after$(first_read)|"
done
check "less: Down, Down and Up read the lines that came in" \
    test "$read_after" = "page line   twenty 5|page line   twenty 6|page line 2|"
echo "read: $read_after"
# "/" starts a search: less writes it over its prompt, left of its cursor;
# keyboard echo has said it, and it is not heard again.
mark
tmux_ send-keys -t e2e /
wait_for 20 screen_row_has 25 /
settled
check "less: the \"/\" of a search is heard once" test "$(said_since_mark | grep -c '^ */ *$')" -eq 1
# Backspace on the empty pattern ends the search.
tmux_ send-keys -t e2e BSpace
wait_for 20 screen_row_has 25 'lines'
settled
tmux_ send-keys -t e2e q
wait_for 20 screen_lacks 'page line 24'
settled

# --- A new screen with a bar on it, and the focus moved to a button ------------
# The screen is heard in its order, the item under the bar once; Tab from
# the list says the button it lands on, not the item whose bar it left.
first_said() { said_since_mark | sed 's/^ *//; s/ *$//' | grep -v '^$' | head -1; }
run "clear; less $WORK/hundred.txt"
wait_for 20 screen_has 'page line 24'
settled
check "less: its first screen is heard from its top line" test "$(first_said)" = "page line 1"
tmux_ send-keys -t e2e q
wait_for 20 screen_lacks 'page line 24'
settled
if require_tool whiptail; then
    run "whiptail --menu 'Pick one' 15 40 4 a Apple b Banana c Cherry"
    wait_for 20 screen_has 'Cherry'
    settled
    check "whiptail: its menu is heard from its title" test "$(first_said)" = "Pick one"
    check "whiptail: the item under the bar is heard once" \
        test "$(said_since_mark | grep -c Apple)" -eq 1
    echo "heard: $(said_since_mark | tr '\n' '|')"
    mark
    tmux_ send-keys -t e2e Tab
    settled
    check "whiptail: Tab from the list says the button it focuses" \
        test "$(said_since_mark | tr -d ' \n')" = "<Ok>"
    echo "heard: $(said_since_mark | tr '\n' '|')"
    tmux_ send-keys -t e2e Escape
    wait_for 20 screen_lacks 'Cherry'
    settled
fi

tally
