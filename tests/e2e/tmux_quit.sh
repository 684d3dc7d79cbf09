#!/usr/bin/env bash
# Ending yaro from the keyboard (tmux, the fallback keys): the first caption
# says how, whole, even when the transcript's path is far longer than the
# line (the path loses its start, not the way out); keypad / then Q ends
# yaro, and it says so before it ends.
#
#   tests/e2e/tmux_quit.sh path/to/yaro
set -u
. "$(dirname "$0")/lib.sh"
require tmux bash

DEEP=$WORK/a/path/deep/enough/that/the/transcript/never/fits/on/the/caption/line
mkdir -p "$DEEP"
TRANSCRIPT=$DEEP/speech.txt
tmux_ new-session -d -s e2e -x 80 -y 26 \
    "env PS1='yaro\$ ' $YARO --drive $WORK/c --synth transcript:$TRANSCRIPT --keys fallback -- bash --norc --noprofile; echo \"yaro exited \$?\"; sleep 60"
check "the shell's prompt is on the virtual screen" wait_for 20 screen_has 'yaro$'
wait_for 10 grep -q 'say "system ready' "$TRANSCRIPT"
check "the caption says how to end yaro, whole" \
    bash -c "tmux -L $SOCKET capture-pane -t e2e -p | sed -n 26p | grep -qx 'Ctrl+Alt+End or keypad / then Q ends yaro; speech: a transcript in \.\.\.speech\.txt *'"

tmux_ send-keys -t e2e KP/
check "keypad / shows PC KEY" wait_for 5 bash -c "tmux -L $SOCKET capture-pane -t e2e -p | sed -n 26p | grep -q 'PC KEY'"
tmux_ send-keys -t e2e q
check "then Q ends yaro" wait_for 10 screen_has 'yaro exited 0'
check "and it said so before it ended" bash -c "tail -n 1 '$TRANSCRIPT' | grep -q 'say \"quitting yaro\"'"
tally
