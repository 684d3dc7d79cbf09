#!/usr/bin/env bash
# From a typed letter to its sound: yaro in tmux with its default speech
# output, on a sound server of its own (tests/e2e/sound.sh) whose null
# sink's monitor is recorded. Each run types one letter at the shell prompt
# and takes the time, on the recording's own time line, from the key to the
# first sample of its echo above 0.02. The key's moment is how much had
# been recorded when tmux was given it, so the figure includes tmux, the
# pseudo-terminal and the recorder's own buffering (10 ms asked).
#
#   bench/key_to_sound.sh path/to/yaro [RUNS]
set -u
YARO=$(realpath "$1")
RUNS=${2:-21}
[ -x "$YARO" ] || { echo "no yaro at $1"; exit 1; }
. "$(dirname "$0")/../tests/e2e/lib.sh"
. "$(dirname "$0")/../tests/e2e/sound.sh"
require tmux bash
start_sound_server

REC=$WORK/yaro.raw
record "$REC"
tmux_ new-session -d -s e2e -x 80 -y 26 -c "$WORK" \
    "env PS1='yaro\$ ' $YARO --drive $WORK/c --keys fallback -- bash --norc --noprofile 2>$WORK/err; sleep 60"
wait_for 20 sounded_since "$REC" 0 || { echo "FAIL: no greeting was heard"; exit 1; }

# first_sound FILE FROM_MS: the time of the first sample above 0.02 from
# FROM_MS on, in milliseconds with a tenth.
first_sound() {
    local first=$(($2 * SOUND_RATE / 1000))
    od -An -v -t d2 -w2 -j $((first * 2)) "$1" |
        awk -v first="$first" -v rate=$SOUND_RATE '
            { v = $1 < 0 ? -$1 : $1; if (v > 655) { printf "%.1f\n", (first + NR - 1) * 1000 / rate; exit } }'
}

times=()
for ((run = 0; run < RUNS; run++)); do
    sleep 0.3
    mark=$(recorded_ms "$REC")
    tmux_ send-keys -t e2e -l 'c'
    if ! wait_for 10 sounded_since "$REC" "$mark"; then
        echo "FAIL: run $run: the letter was not heard"
        exit 1
    fi
    at=$(first_sound "$REC" "$mark")
    times+=("$(awk -v a="$at" -v b="$mark" 'BEGIN { printf "%.1f", a - b }')")
done
sorted=$(printf '%s\n' "${times[@]}" | sort -n)
echo "key to first sound, $RUNS runs (ms): $(echo $sorted)"
echo "median $(echo "$sorted" | sed -n "$(((RUNS + 1) / 2))p") ms," \
    "min $(echo "$sorted" | head -1) ms, max $(echo "$sorted" | tail -1) ms"
tmux_ kill-session -t e2e
