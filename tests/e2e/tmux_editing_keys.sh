#!/usr/bin/env bash
# The terminal's editing keys in a terminal session (tmux, the fallback
# keys): in bash and in nano, Delete deletes the character under the
# cursor, Home and End move to the line's start and end, as they do without
# a screen reader; the keypad stays the screen reader's: keypad . still
# says the position.
#
#   tests/e2e/tmux_editing_keys.sh path/to/yaro
set -u
. "$(dirname "$0")/lib.sh"
require tmux bash nano

TRANSCRIPT=$WORK/speech.txt
said_before=0
mark() { said_before=$(utterances "$TRANSCRIPT" | wc -l); }
said_since_has() { utterances "$TRANSCRIPT" | tail -n +$((said_before + 1)) | grep -qE -- "$1"; }
# After each key the screen has settled and speech has stopped.
settle() { wait_for 10 quiet_for 0.5; }

check "bash's prompt is on the virtual screen" start_shell $WORK/c "$TRANSCRIPT"

tmux_ send-keys -t e2e -l 'echo abcdef'
check "the line is typed" wait_for 5 screen_has 'yaro$ echo abcdef'
settle
tmux_ send-keys -t e2e Home
settle
tmux_ send-keys -t e2e -l '#'
check "Home went to the line's start in bash" wait_for 5 screen_has 'yaro$ #echo abcdef'
settle
tmux_ send-keys -t e2e Left
settle
mark
tmux_ send-keys -t e2e DC
check "Delete deleted the character under bash's cursor" wait_for 5 screen_has 'yaro$ echo abcdef'
settle
said_no_position() { ! said_since_has '^row'; }
check "and said no position" said_no_position
tmux_ send-keys -t e2e End
settle
tmux_ send-keys -t e2e -l 'X'
check "End went to the line's end" wait_for 5 screen_has 'yaro$ echo abcdefX'
settle
mark
tmux_ send-keys -t e2e KP.
check "keypad . still says the position" wait_for 5 said_since_has '^row .+ column .+'
tmux_ send-keys -t e2e Enter
check "bash ran the line as edited" wait_for 5 screen_has 'abcdefX'
tmux_ send-keys -t e2e -l 'exit 0'
tmux_ send-keys -t e2e Enter
check "yaro ends with bash" wait_for 10 screen_has 'yaro exited 0'

# nano on a file of two lines.
printf 'hello world\nsecond line\n' >"$WORK/f.txt"
tmux_ rename-session -t e2e earlier
TRANSCRIPT=$WORK/nano.txt
tmux_ new-session -d -s e2e -x 80 -y 26 \
    "$YARO --drive $WORK/c --synth transcript:$TRANSCRIPT --keys fallback -- nano --ignorercfiles $WORK/f.txt; echo \"yaro exited \$?\"; sleep 60"
check "nano shows the file" wait_for 20 screen_has 'hello world'
wait_for 10 grep -q 'say "system ready' "$TRANSCRIPT"
settle
tmux_ send-keys -t e2e DC
check "Delete deleted the character under nano's cursor" wait_for 5 screen_has 'ello world'
settle
tmux_ send-keys -t e2e End
settle
tmux_ send-keys -t e2e -l 'X'
check "End went to the line's end in nano" wait_for 5 screen_has 'ello worldX'
settle
tmux_ send-keys -t e2e Home
settle
tmux_ send-keys -t e2e -l 'Y'
check "Home went to the line's start in nano" wait_for 5 screen_has 'Yello worldX'
settle
mark
tmux_ send-keys -t e2e KP.
check "keypad . says the position in nano too" wait_for 5 said_since_has '^row .+ column .+'
settle
# Ctrl+X, then N: leave without saving.
tmux_ send-keys -t e2e C-x
wait_for 5 screen_has 'Save modified buffer'
tmux_ send-keys -t e2e n
check "yaro ends with nano" wait_for 10 screen_has 'yaro exited 0'
check "the file is as it was" bash -c "[ \"\$(head -n 1 '$WORK/f.txt')\" = 'hello world' ]"
tally
