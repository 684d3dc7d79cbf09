#!/usr/bin/env bash
# The copy key in the bridge, in tmux: the line under the hardware cursor
# (here the top line of a page of the history, then the line the YARO
# cursor was moved to) goes to the host terminal's clipboard as an OSC 52
# sequence, which tmux keeps as its buffer; "copied" is spoken and shown
# on the caption line.
#
#   tests/e2e/tmux_copy.sh path/to/yaro
set -u
. "$(dirname "$0")/lib.sh"
require tmux bash seq

DRIVE=$WORK/c
TRANSCRIPT=$WORK/speech.txt
start_shell $DRIVE "$TRANSCRIPT"
tmux_ set -s set-clipboard on
tmux_ set-buffer -b before 'nothing yet'
tmux_ send-keys -t e2e -l 'seq 1 100'
tmux_ send-keys -t e2e Enter
wait_for 10 screen_matches '^100 *$'
for _ in 1 2 3; do
    tmux_ send-keys -t e2e C-PPage
    sleep 0.5
done
check "the page with seq's line 2 on top is shown" wait_for 10 screen_matches '^2 *$'
tmux_ send-keys -t e2e C-F12
buffer_is_line_2() { [ "$(tmux_ show-buffer 2>/dev/null)" = "2" ]; }
check "the copy key set the clipboard to the line under the cursor" wait_for 10 buffer_is_line_2
[ "$(tmux_ show-buffer 2>/dev/null)" = "2" ] || echo "buffer: $(tmux_ show-buffer 2>&1)"
copied_said() { grep -q 'say "copied"' "$TRANSCRIPT"; }
check "and said \"copied\"" wait_for 5 copied_said
caption_copied() { screen_row 26 | grep -q copied; }
check "on the caption line too" wait_for 5 caption_copied
check "the review stays on" screen_matches '^2 *$'

# With the YARO cursor active the copy key takes the line under it: two
# lines below the page's top line, seq's line 4.
said_since() { utterances "$TRANSCRIPT" | tail -n +$((said_before + 1)) | sed 's/^ *//; s/ *$//'; }
wait_for 20 quiet_for_a_second
said_before=$(utterances "$TRANSCRIPT" | wc -l)
tmux_ send-keys -t e2e KP0 KP8
check "the YARO cursor starts on the page's top line" wait_for 5 eval 'said_since | grep -qx 2'
tmux_ send-keys -t e2e KP-
for _ in 1 2; do
    wait_for 10 quiet_for_a_second
    tmux_ send-keys -t e2e KP2
done
wait_for 10 quiet_for_a_second
check "next line twice reads line 4" eval 'said_since | tail -1 | grep -qx 4'
tmux_ send-keys -t e2e C-F12
buffer_is_line_4() { [ "$(tmux_ show-buffer 2>/dev/null)" = "4" ]; }
check "the copy key takes the line under the YARO cursor" wait_for 10 buffer_is_line_4
[ "$(tmux_ show-buffer 2>/dev/null)" = "4" ] || echo "buffer: $(tmux_ show-buffer 2>&1)"
tmux_ send-keys -t e2e KP+
tmux_ send-keys -t e2e -l x
wait_for 10 screen_matches '^100 *$'
tmux_ send-keys -t e2e -l 'exit 0'
tmux_ send-keys -t e2e Enter
check "yaro ends with the shell" wait_for 10 screen_has 'yaro exited 0'
tmux_ kill-session -t e2e

# Through a synthesizer on a serial line (a pseudo-terminal that keeps
# what it is sent): "copied" is sent to it as an utterance of its own.
if command -v python3 >/dev/null; then
    python3 -c '
import os, pty, sys, tty
master, slave = pty.openpty()
tty.setraw(master)
with open(sys.argv[1] + ".tmp", "w") as name:
    name.write(os.ttyname(slave))
os.rename(sys.argv[1] + ".tmp", sys.argv[1])
with open(sys.argv[2], "wb", buffering=0) as out:
    while True:
        try:
            data = os.read(master, 4096)
        except OSError:
            break
        if not data:
            break
        out.write(data)
' "$WORK/pts" "$WORK/line" &
    pty_keeper=$!
    wait_for 10 test -s "$WORK/pts"
    tmux_ new-session -d -s e2e -x 80 -y 26 \
        "env PS1='yaro\$ ' $YARO --drive $DRIVE --synth serial:$(cat "$WORK/pts") --keys fallback -- bash --norc --noprofile; echo \"yaro exited \$?\"; sleep 60"
    wait_for 20 screen_has 'yaro$'
    line_has() { tr '\r' '\n' <"$WORK/line" | grep -q "$1"; }
    wait_for 20 line_has 'system ready'
    tmux_ send-keys -t e2e C-F12
    check "a serial synthesizer is sent \"copied\"" wait_for 10 line_has '^copied$'
    check "and the caption line shows it" wait_for 5 caption_copied
    tmux_ send-keys -t e2e -l 'exit 0'
    tmux_ send-keys -t e2e Enter
    wait_for 10 screen_has 'yaro exited 0'
    kill "$pty_keeper" 2>/dev/null
fi
tally
