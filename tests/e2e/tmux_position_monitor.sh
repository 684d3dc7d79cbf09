#!/usr/bin/env bash
# Position and monitor in a terminal (tmux), in the fallback key scheme: a
# shell in the terminal bridge; keypad . says where the cursor is; keypad 0
# then 9 (YARO+9) puts a monitor spot on the cell under it and takes it off
# again, with the spoken feedback; while the spot is on, a change there is
# read aloud with the screen around it.
#
#   tests/e2e/tmux_position_monitor.sh path/to/yaro
set -u
. "$(dirname "$0")/lib.sh"
require tmux bash

TRANSCRIPT=$WORK/speech.txt
check "the shell's prompt is on the virtual screen" start_shell $WORK/c "$TRANSCRIPT"

wait_for 20 quiet_for_a_second
said_before=$(utterances "$TRANSCRIPT" | wc -l)
said_since() { utterances "$TRANSCRIPT" | tail -n +$((said_before + 1)) | sed 's/ *$//'; }
said_exactly() { [ "$(said_since | tr '\n' '|')" = "$1" ]; }

# The prompt "yaro$ " is on the first row; the shell's cursor after it.
tmux_ send-keys -t e2e KP.
check "keypad . says the PC cursor's position" wait_for 5 said_exactly 'row 1 column 7|'

said_before=$(utterances "$TRANSCRIPT" | wc -l)
tmux_ send-keys -t e2e KP0 9
check "YARO+9 says monitor, the position and on" \
    wait_for 5 said_exactly 'monitor|row 1 column 7|on|'

# The spot changes: the frame that covers it, the whole screen, is read
# from its first row, which now holds what was typed.
wait_for 10 quiet_for_a_second
said_before=$(utterances "$TRANSCRIPT" | wc -l)
tmux_ send-keys -t e2e -l 'w'
screen_read_with_the_change() { said_since | grep -qxE 'yaro\$ +w'; }
check "a change at the spot reads the screen's first row" wait_for 10 screen_read_with_the_change
blank_rows_read() { [ "$(said_since | grep -cx 'blank')" -ge 20 ]; }
check "and the empty rows below it as blank" wait_for 10 blank_rows_read

wait_for 20 quiet_for_a_second
said_before=$(utterances "$TRANSCRIPT" | wc -l)
tmux_ send-keys -t e2e BSpace
wait_for 10 quiet_for_a_second
said_before=$(utterances "$TRANSCRIPT" | wc -l)
tmux_ send-keys -t e2e KP0 9
check "YARO+9 on the same spot says monitor, the position and off" \
    wait_for 5 said_exactly 'monitor|row 1 column 7|off|'

wait_for 10 quiet_for_a_second
said_before=$(utterances "$TRANSCRIPT" | wc -l)
tmux_ send-keys -t e2e -l 'q'
wait_for 10 quiet_for_a_second
check "with the spot off a change there reads nothing but the typed key" said_exactly 'q|'

tmux_ send-keys -t e2e BSpace
tmux_ send-keys -t e2e -l 'exit 0'
tmux_ send-keys -t e2e Enter
check "yaro ends with the shell" wait_for 10 screen_has 'yaro exited 0'
tally
