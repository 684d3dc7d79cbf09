#!/usr/bin/env bash
# Typing at the bridge's shell prompt with yaro's default speech output
# (espeak-ng) playing on a sound server of its own (tests/e2e/sound.sh):
# each run sends `echo hello there general kenobi` (31 keys) to tmux at
# once, as fast typing, and takes the time until tmux's capture-pane shows
# the whole of it. Every key's echo begins with a silence. Nothing records
# the server's monitor, so the server keeps the long buffer it keeps for a
# client that asks for no short one.
#
#   bench/typing_with_sound.sh path/to/yaro [RUNS]
set -u
YARO=$(realpath "$1")
RUNS=${2:-7}
[ -x "$YARO" ] || { echo "no yaro at $1"; exit 1; }
. "$(dirname "$0")/../tests/e2e/lib.sh"
. "$(dirname "$0")/../tests/e2e/sound.sh"
require tmux bash
start_sound_server

tmux_ new-session -d -s e2e -x 80 -y 26 -c "$WORK" \
    "env PS1='yaro\$ ' $YARO --drive $WORK/c --keys fallback -- bash --norc --noprofile 2>$WORK/err; sleep 60"
wait_for 20 screen_has 'yaro$' || { echo "FAIL: no shell prompt in the bridge"; exit 1; }
sleep 3  # the greeting is over

now_ms() { echo $(($(date +%s%N) / 1000000)); }
text="echo hello there general kenobi"
times=()
for ((run = 0; run < RUNS; run++)); do
    start=$(now_ms)
    tmux_ send-keys -t e2e -l "$text"
    until screen_has "$text"; do
        if [ $(($(now_ms) - start)) -gt 120000 ]; then
            echo "FAIL: run $run: the line never reached the screen"
            exit 1
        fi
        sleep 0.005
    done
    times+=($(($(now_ms) - start)))
    sleep 1
    tmux_ send-keys -t e2e C-u
    sleep 1.5  # the line's echo is over
done
sorted=$(printf '%s\n' "${times[@]}" | sort -n)
echo "31 keys to the screen, $RUNS runs (ms): $(echo $sorted)"
echo "median $(echo "$sorted" | sed -n "$(((RUNS + 1) / 2))p") ms," \
    "min $(echo "$sorted" | head -1) ms, max $(echo "$sorted" | tail -1) ms"
tmux_ kill-session -t e2e
