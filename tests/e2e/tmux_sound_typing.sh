#!/usr/bin/env bash
# Typing at the bridge's shell prompt with yaro's default speech output
# (espeak-ng) on a sound server of the test's own (sound.sh): every key's
# echo begins with a silence, and neither the silence nor the speech may
# hold the screen up, on a server that keeps a long buffer (no recorder,
# which would ask it for a short one) as on one that keeps a short one.
# What sounds after a key typed while a long line is read is that key's
# echo only: the line stops at once and what was queued of it is dropped.
#
#   tests/e2e/tmux_sound_typing.sh path/to/yaro
set -u
YARO=$(realpath "$1")
[ -x "$YARO" ] || { echo "no yaro at $1"; exit 1; }
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/sound.sh"
require tmux bash
start_sound_server

for ((n = 1; n <= 30; n++)); do echo "this is line $n of a long text that is read aloud"; done >"$WORK/t"
tmux_ new-session -d -s e2e -x 80 -y 26 -c "$WORK" \
    "env PS1='yaro\$ ' $YARO --drive $WORK/c --keys fallback -- bash --norc --noprofile 2>$WORK/err; echo \"yaro exited \$?\"; sleep 60"
check "the shell's prompt is on the virtual screen" wait_for 20 screen_has 'yaro$'
sleep 3

now_ms() { echo $(($(date +%s%N) / 1000000)); }
# type_fast TEXT: TEXT sent to tmux at once, as fast typing; prints the
# milliseconds until the whole of it is on the screen (60000 when never).
type_fast() {
    local start
    start=$(now_ms)
    tmux_ send-keys -t e2e -l "$1"
    for ((i = 0; i < 600; i++)); do
        screen_has "$1" && { echo $(($(now_ms) - start)); return; }
        sleep 0.01
    done
    echo 60000
}

# --- A long buffer in the server ---------------------------------------------
for run in 1 2; do
    took=$(type_fast "echo hello there general kenobi")
    check "run $run: 31 keys typed fast are all on screen within a second ($took ms)" \
        test "$took" -le 1000
    sleep 1
    tmux_ send-keys -t e2e C-u
    sleep 1
done

# --- A short buffer, listened to ----------------------------------------------
REC=$WORK/yaro.raw
record "$REC"
took=$(type_fast "echo and again while it is heard")
check "with the recorder too, all on screen within a second ($took ms)" test "$took" -le 1000
tmux_ send-keys -t e2e C-u
# A long line read (say line: keypad 0 latches the YARO key over keypad 8).
tmux_ send-keys -t e2e -l "echo $(head -1 "$WORK/t")"
mark=$(recorded_ms "$REC")
wait_for 20 sounded_since "$REC" "$mark"
mark=$(recorded_ms "$REC")
tmux_ send-keys -t e2e KP0 KP8
speaking_a_while() { [ $(($(recorded_ms "$REC") - mark)) -ge 1000 ]; }
wait_for 10 speaking_a_while
sounding_now() { louder_than "$(peak "$REC" $(($(recorded_ms "$REC") - 20)))" 0.05; }
check "the line is sounding" wait_for 5 sounding_now
# A letter typed: its echo begins with a silence, which cuts the line off.
cut=$(recorded_ms "$REC")
tmux_ send-keys -t e2e -l 'x'
sleep 2.5
# The line and the letter's echo may run into one stretch; the letter
# alone lasts well under 700 ms, and nothing sounds after it.
heard=$(sounds "$REC" $((cut - 300)))
last=$(echo "$heard" | tail -1 | cut -d' ' -f2)
echo "$heard" | sed "s/^/    heard /"
check "the letter's echo sounded (${last:+ending $((last - cut)) ms after the key})" \
    test -n "$last" -a $((${last:-0} - cut)) -ge 100
check "and only it: all sound is over within 800 ms of the key" \
    test -n "$last" -a $((${last:-0} - cut)) -le 800
check "and nothing sounded after it" quiet "$(peak "$REC" $((cut + 900)))"

tmux_ send-keys -t e2e C-u
tmux_ send-keys -t e2e -l 'exit'
tmux_ send-keys -t e2e Enter
check "yaro ends with the shell" wait_for 10 screen_has 'yaro exited 0'
check "nothing was said on stderr" test ! -s "$WORK/err"
tmux_ kill-session -t e2e
tally
