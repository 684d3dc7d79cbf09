#!/usr/bin/env bash
# A macro recorded and played in a terminal (tmux), in the fallback key
# scheme: a shell in the terminal bridge; keypad 0 then 2 starts the
# definition, F5 is the key defined, a command line typed and Enter are
# recorded, keypad 0 then 2 ends it; F5 then types the line into the shell
# again, which runs it.
#
#   tests/e2e/tmux_macro.sh path/to/yaro
set -u
. "$(dirname "$0")/lib.sh"
require tmux bash

TRANSCRIPT=$WORK/speech.txt
check "the shell's prompt is on the virtual screen" start_shell $WORK/c "$TRANSCRIPT"

said() { utterances "$TRANSCRIPT" | sed 's/ *$//' | grep -qxF -- "$1"; }

tmux_ send-keys -t e2e KP0 2
check "keypad 0 then 2 asks for the key to define" wait_for 10 said 'press the key to be defined'
tmux_ send-keys -t e2e F5
check "F5 is taken and the keys are asked for" wait_for 10 said 'press the keys to reecord'
tmux_ send-keys -t e2e -l 'echo played-$((6*7))'
tmux_ send-keys -t e2e Enter
check "the recorded line runs as it is typed" wait_for 10 screen_has 'played-42'
tmux_ send-keys -t e2e KP0 2
check "keypad 0 then 2 ends the recording" wait_for 10 said 'end of macro reecording'

runs() { [ "$(screen | grep -cx 'played-42')" -ge "$1" ]; }
tmux_ send-keys -t e2e F5
check "F5 types the line into the shell again" wait_for 15 runs 2
tmux_ send-keys -t e2e F5
check "and again" wait_for 15 runs 3

tmux_ send-keys -t e2e -l 'exit 0'
tmux_ send-keys -t e2e Enter
check "yaro ends with the shell" wait_for 10 screen_has 'yaro exited 0'
tally
