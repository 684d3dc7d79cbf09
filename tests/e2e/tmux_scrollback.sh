#!/usr/bin/env bash
# The terminal's history in the bridge, in tmux: after `seq 1 100` the
# lines above the screen are paged back with Ctrl+PgUp, and the screen
# reader's own commands read them: the YARO cursor, next line, down to
# line 10. Another key returns to the live screen; the shell saw none of
# those keys.
#
#   tests/e2e/tmux_scrollback.sh path/to/yaro
set -u
. "$(dirname "$0")/lib.sh"
require tmux bash seq

DRIVE=$WORK/c
TRANSCRIPT=$WORK/speech.txt
start_shell $DRIVE "$TRANSCRIPT"
tmux_ send-keys -t e2e -l 'seq 1 100'
tmux_ send-keys -t e2e Enter
check "seq's last lines are on the live screen" wait_for 10 screen_matches '^100 *$'
no_line_10() { ! screen_matches '^10 *$'; }
check "line 10 is not" no_line_10

pages=0
until screen_matches '^10 *$' || [ "$pages" -ge 6 ]; do
    tmux_ send-keys -t e2e C-PPage
    pages=$((pages + 1))
    sleep 0.5
done
check "Ctrl+PgUp pages back to line 10 (three screens)" [ "$pages" -eq 3 ]
check "and the history's top line is seq's line 2" screen_matches '^2 *$'

said_since() { utterances "$TRANSCRIPT" | tail -n +$((said_before + 1)) | sed 's/^ *//; s/ *$//'; }
# The echo of the pages shown ends before the review starts.
wait_for 60 quiet_for_a_second
said_before=$(utterances "$TRANSCRIPT" | wc -l)
tmux_ send-keys -t e2e KP0 KP8
top_line_read() { said_since | grep -qx '2'; }
check "say line reads the page's top line" wait_for 5 top_line_read
tmux_ send-keys -t e2e KP-
wait_for 10 quiet_for_a_second
said_before=$(utterances "$TRANSCRIPT" | wc -l)
line_10_read() { said_since | grep -qx 'ten'; }
for ((i = 0; i < 12; i++)); do
    line_10_read && break
    tmux_ send-keys -t e2e KP2
    wait_for 10 quiet_for_a_second
done
check "the YARO cursor's next line reaches line 10 of the history" line_10_read
tmux_ send-keys -t e2e KP+
tmux_ send-keys -t e2e C-PPage
tmux_ send-keys -t e2e C-NPage
tmux_ send-keys -t e2e C-PPage
tmux_ send-keys -t e2e -l x
check "another key returns to the live screen" wait_for 10 screen_matches '^100 *$'
tmux_ send-keys -t e2e -l 'echo ok$((1+1))'
tmux_ send-keys -t e2e Enter
check "the shell got none of the review's keys" wait_for 10 screen_matches '^yaro\$ echo ok\$\(\(1\+1\)\) *$'
check "and runs what was typed after" wait_for 10 screen_matches '^ok2 *$'
tmux_ send-keys -t e2e -l 'exit 0'
tmux_ send-keys -t e2e Enter
check "yaro ends with the shell" wait_for 10 screen_has 'yaro exited 0'
tally
