#!/usr/bin/env bash
# What screen echo hears of real programs in the terminal bridge, in tmux,
# speech to a transcript: the text as the program printed it, whole words
# in order, not the cells that happened to differ from the PC's screen.
# cat of fifty lines twice (the second time the screen comes out as it
# was), the prompt in one piece, a key that drops the speech of a screen
# it replaced, less's Down, whiptail's Space in a check list, dd in vim.
#
#   tests/e2e/tmux_heard_as_printed.sh path/to/yaro
set -u
. "$(dirname "$0")/lib.sh"
require tmux bash

PROMPT='root@vm:/tmp/x# '
start() { start_program "$@"; }
mark() { lines_before=$(wc -l <"$TRANSCRIPT"); }
said_since_mark() { tail -n +$((lines_before + 1)) "$TRANSCRIPT" >"$WORK/since"; utterances "$WORK/since"; }
# What was said since the mark, its blanks taken out: the numbers' and
# the symbols' readings put blanks of their own between the characters.
heard_since_mark() { said_since_mark | tr -d ' \n'; }
settled() { wait_for 60 quiet_for 2; }

# --- cat of fifty lines, twice ----------------------------------------------
# First after other lines of the same form, whose letters stand where the
# new lines' letters land; then again, the screen coming out as it was.
for i in $(seq 1 50); do echo "Entry $i: the quick brown fox jumps over the lazy dog"; done >"$WORK/fifty.txt"
for i in $(seq 60 89); do echo "Entry $i: the quick brown fox jumps over the lazy dog"; done >"$WORK/other.txt"
expected=""
for i in $(seq 27 50); do expected="${expected}Entry$i:thequickbrownfoxjumpsoverthelazydog"; done
# In normal mode: the emulation mode of a new drive's AUTOEXEC.BAT waits
# for a quiet screen before it says a word still in its ring.
AUTOEXEC='YARO DECTLK /M' start cat bash --norc --noprofile
wait_for 20 screen_has 'root@vm'
tmux_ send-keys -t e2e -l "clear; cat $WORK/other.txt"
tmux_ send-keys -t e2e Enter
settled
for time in first second; do
    tmux_ send-keys -t e2e -l "cat $WORK/fifty.txt"
    settled
    mark
    tmux_ send-keys -t e2e Enter
    sleep 1
    settled
    heard=$(heard_since_mark)
    check "cat of fifty lines, the $time time: the lines on the screen are heard word for word" \
        test "${heard#*"$expected"}" != "$heard"
    [ "${heard#*"$expected"}" != "$heard" ] || echo "heard: $(said_since_mark | head -30 | tr '\n' '|')"
done

# The prompt after Enter: its words together, not its last ones after the
# screen has been quiet a while (transcript times are in clock ticks).
settled
mark
tmux_ send-keys -t e2e Enter
sleep 1
settled
tail -n +$((lines_before + 1)) "$TRANSCRIPT" | grep ' say ' | grep -v 'say "enter' >"$WORK/prompt"
prompt_together() {
    [ "$(utterances "$WORK/prompt" | tr -d ' \n')" = "root@vm:/tmp/x#" ] &&
        awk 'NR == 1 { first = $1 } { last = $1 } END { exit !(last - first <= 2) }' "$WORK/prompt"
}
check "the prompt is heard whole and in one piece" prompt_together
prompt_together || cat "$WORK/prompt"

# A key while the fifty lines are still being said: within a second
# nothing more of them.
tmux_ send-keys -t e2e -l "clear; cat $WORK/fifty.txt"
settled
tmux_ send-keys -t e2e Enter
sleep 1
tmux_ send-keys -t e2e -l "x"
sleep 1
mark
sleep 2
check "a key drops what was left to say of the screen before it" \
    test -z "$(said_since_mark | grep -E 'Entry|quick|brown|lazy')"
said_since_mark | grep -qE 'Entry|quick|brown|lazy' && said_since_mark | head -5
tmux_ kill-session -t e2e

# --- less: Down --------------------------------------------------------------
seq 1 100 | sed 's/^/page line /' >"$WORK/hundred.txt"
start less less "$WORK/hundred.txt"
wait_for 20 screen_has 'page line 24'
settled
tmux_ send-keys -t e2e Down
settled
mark
tmux_ send-keys -t e2e Down
sleep 1
settled
check "less, Down: the line that came in is heard whole" \
    test "$(said_since_mark | head -1 | sed 's/^ *//; s/ *$//')" = "page line   twenty 6"
check "less, Down: the status line, drawn again the same, is not heard" \
    test "$(said_since_mark | grep -c '^ *: *$')" -eq 0
check "less, Down: the reading after the key says the line that came in, not the status line" \
    test "$(first_read)" = "page line   twenty 6"
said_since_mark | grep -q . || echo "heard nothing"
tmux_ kill-session -t e2e

# --- whiptail: Space in a check list -------------------------------------------
start whiptail whiptail --checklist Fruit 15 40 5 1 apple off 2 banana off 3 cherry off
wait_for 20 screen_has 'apple'
settled
for mark_is in on off; do
    mark
    tmux_ send-keys -t e2e Space
    sleep 1
    settled
    check "whiptail, Space: the box ticked $mark_is is heard with its brackets" \
        test "$(heard_since_mark)" = "$([ $mark_is = on ] && echo '[*]' || echo '[]')"
    echo "heard: $(said_since_mark | tr '\n' '|')"
done
tmux_ kill-session -t e2e

# --- vim: dd ------------------------------------------------------------------
start vim vim -u NONE -n "$WORK/hundred.txt"
wait_for 20 screen_has 'page line 24'
settled
tmux_ send-keys -t e2e d
settled
mark
tmux_ send-keys -t e2e d
sleep 1
settled
check "vim, dd: the keyboard's echo, then the line that came in at the foot, whole" \
    test "$(said_since_mark | sed 's/^ *//; s/ *$//' | tr '\n' '|')" = "d|page line   twenty 5|"
echo "heard: $(said_since_mark | tr '\n' '|')"
tmux_ kill-session -t e2e

tally
