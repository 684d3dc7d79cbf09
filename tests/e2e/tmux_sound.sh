#!/usr/bin/env bash
# yaro in a terminal (tmux) with its default speech output, listened to on a
# sound server of the test's own (sound.sh): the greeting, a typed letter
# and a line read each sound, in order and apart; the fast rate reads a line
# in less time than the slow one; Alt alone cuts a long say all short at
# once; with no sound server the caption line carries speech and says so.
#
#   tests/e2e/tmux_sound.sh path/to/yaro
set -u
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/sound.sh"
require tmux bash
start_sound_server

# Thirty lines of words the speech rules leave as they are: a long say all.
for ((n = 1; n <= 30; n++)); do echo "this is line $n of a long text that is read aloud"; done >"$WORK/t"
REC=$WORK/yaro.raw
record "$REC"
tmux_ new-session -d -s e2e -x 80 -y 26 -c "$WORK" \
    "env PS1='yaro\$ ' $YARO --drive $WORK/c --keys fallback -- bash --norc --noprofile 2>$WORK/err; echo \"yaro exited \$?\"; sleep 60"

hear_greeting_letter_and_line "$REC"
check "nothing was said on stderr" test ! -s "$WORK/err"

# --- Rate C against rate E ---------------------------------------------------
# The same line read at the global rate 1 (rate letter E), and at 2 (C) set
# in the menus: Ctrl+/ (0x1F), Voice, Global, Rate, "2", Enter, Alt+X.
tmux_ send-keys -t e2e -l 'echo the same words are read at two rates'
mark=$(recorded_ms "$REC")
wait_for 20 sounded_since "$REC" "$mark"
say_line_lasts() {
    local mark stretch
    mark=$(recorded_ms "$REC")
    tmux_ send-keys -t e2e KP0 KP8
    wait_for 15 sounded_since "$REC" "$mark"
    stretch=$(sounds "$REC" "$mark" | head -1)
    [ -n "$stretch" ] && echo $(($(echo "$stretch" | cut -d' ' -f2) - ${stretch%% *}))
}
normal=$(say_line_lasts)
tmux_ send-keys -t e2e -H 1f
check "the main menu is open" wait_for 5 screen_has 'YARO Main Menu'
tmux_ send-keys -t e2e Enter Enter R
check "at the global rate's adjuster" wait_for 5 screen_has 'Adjust Global Rate'
tmux_ send-keys -t e2e -l 2
tmux_ send-keys -t e2e Enter M-x
check "the menus are closed" wait_for 5 screen_lacks 'YARO'
mark=$(recorded_ms "$REC")
wait_for 10 sounded_since "$REC" "$mark"
fast=$(say_line_lasts)
check "rate C reads the line at least 25 % faster than E (${fast:-?} ms against ${normal:-?} ms)" \
    test -n "$normal" -a -n "$fast" -a $((${fast:-1} * 4)) -le $((${normal:-0} * 3))

# --- Alt alone during a long say all ---------------------------------------
# Any key cuts the screen echo of the text short: the YARO cursor (keypad
# -), a page up to the window's top (keypad 9), and say all from there.
tmux_ send-keys -t e2e -l 'cat t'
tmux_ send-keys -t e2e Enter
wait_for 30 screen_has 'line 30 of a long text'
tmux_ send-keys -t e2e KP- KP9
sleep 0.5
mark=$(recorded_ms "$REC")
tmux_ send-keys -t e2e KP0 KP2
speaking_a_while() { [ $(($(recorded_ms "$REC") - mark)) -ge 2000 ]; }
wait_for 10 speaking_a_while
# Alt in the middle of a word: the last 20 ms recorded are sound.
sounding_now() { louder_than "$(peak "$REC" $(($(recorded_ms "$REC") - 20)))" 0.05; }
check "say all is sounding" wait_for 5 sounding_now
cut=$(recorded_ms "$REC")
tmux_ send-keys -t e2e KP*
sleep 1.5
last=$(sounds "$REC" $((cut - 300)) | tail -1 | cut -d' ' -f2)
check "Alt alone silenced say all within 100 ms of sound (${last:+$((last - cut)) ms})" \
    test -n "$last" -a $((${last:-0} - cut)) -le 100
check "and nothing sounded after it" quiet "$(peak "$REC" $((cut + 150)))"

tmux_ send-keys -t e2e KP* C-u
tmux_ send-keys -t e2e -l 'exit 4'
tmux_ send-keys -t e2e Enter
check "yaro ends with the shell" wait_for 10 screen_has 'yaro exited 4'
tmux_ kill-session -t e2e

# --- No sound server ---------------------------------------------------------
# Neither the server nor ALSA's default device: nothing to play on.
: >"$WORK/no-devices.conf"
tmux_ new-session -d -s e2e -x 80 -y 26 -c "$WORK" \
    "env PS1='yaro\$ ' PULSE_SERVER=unix:$WORK/no-server ALSA_CONFIG_PATH=$WORK/no-devices.conf $YARO --drive $WORK/c --keys fallback -- bash --norc --noprofile 2>$WORK/err; echo \"yaro exited \$?\"; sleep 60"
check "without a sound server yaro still starts" wait_for 20 screen_has 'yaro$'
check "until a key its caption line says speech is there only" \
    wait_for 5 screen_row_has 26 'speech on this line only'
check "and says there is no sound" screen_row_has 26 'NO SOUND'
# Say line: the shell's prompt is read onto the caption line.
tmux_ send-keys -t e2e KP0 KP8
check "its caption line carries the speech" wait_for 5 screen_row_has 26 'yaro$'
check "and still says there is no sound" screen_row_has 26 'NO SOUND'
tmux_ send-keys -t e2e -l 'exit'
tmux_ send-keys -t e2e Enter
check "yaro ends with the shell" wait_for 10 screen_has 'yaro exited 0'
check "and says why there was no sound" grep -q 'no audio device' "$WORK/err"
tmux_ kill-session -t e2e

tally
