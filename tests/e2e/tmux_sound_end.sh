#!/usr/bin/env bash
# yaro in a terminal (tmux) with its default speech output on a sound
# server of the test's own (sound.sh), whose program ends while yaro is
# still saying its greeting: yaro ends with the program, at once, and
# does not wait for the sound server to play out what it was given. Ended
# by keypad / then Q, it says "quitting yaro" and is heard to its end.
# Nothing records the server's monitor for the first part: a recorder
# asks the server for a short latency, and a server with a long one is
# what holds an end up.
#
#   tests/e2e/tmux_sound_end.sh path/to/yaro
set -u
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/sound.sh"
require tmux bash
start_sound_server

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# The program's end is marked from inside it, the moment before it ends.
printf 'sleep 0.2\ndate +%%s%%N >%s\n' "$WORK/ended" >"$WORK/end-soon"
for run in 1 2 3; do
    rm -f "$WORK/ended"
    tmux_ new-session -d -s e2e -x 80 -y 26 -c "$WORK" \
        "$YARO --drive $WORK/c --keys fallback -- bash --norc --noprofile $WORK/end-soon; date +%s%N >$WORK/gone; echo \"yaro exited \$?\"; sleep 60"
    # The wait holds yaro's start as well (slow under the sanitizers); how
    # soon after the program it ended is the check after it.
    check "run $run: yaro ends with its program" wait_for 30 screen_has 'yaro exited 0'
    after=$((($(cat "$WORK/gone") - $(cat "$WORK/ended")) / 1000000))
    check "run $run: and at once, not once its sound has played ($after ms after it)" \
        test "$after" -le 300
    tmux_ kill-session -t e2e
done

# Ended by a key instead, yaro says so and is heard to the end of it. The
# server's monitor is recorded from here on.
REC=$WORK/yaro.raw
record "$REC"
tmux_ new-session -d -s e2e -x 80 -y 26 -c "$WORK" \
    "env PS1='yaro\$ ' $YARO --drive $WORK/c --keys fallback -- bash --norc --noprofile; echo \"yaro exited \$?\"; sleep 60"
wait_for 20 sounded_since "$REC" 0
mark=$(recorded_ms "$REC")
tmux_ send-keys -t e2e KP/ q
check "keypad / then Q ends yaro" wait_for 10 screen_has 'yaro exited 0'
sleep 1
heard=$(sounds "$REC" "$mark" | head -1)
length=$((${heard:+$(echo "$heard" | cut -d' ' -f2) - ${heard%% *}}))
check "\"quitting yaro\" was heard whole before it ended (${length} ms of sound)" test "$length" -ge 500
tmux_ kill-session -t e2e

tally
