# A sound server of the test's own, for the end-to-end tests that listen
# to yaro: PulseAudio with one null sink, in a private runtime directory
# under $WORK, stopped when the test ends; the sink's monitor recorded with
# parec (16-bit mono at 22050 Hz, espeak-ng's own rate) and measured with
# sox. Source after lib.sh. Where no sound server can start, the test fails:
# a test that cannot listen has heard nothing.

SOUND_RATE=22050
SOUND_SINK=yaro_test
SOUND_PIDS=()

# Everything the sound server, its clients and the speech-dispatcher the
# test may start read, kept under $WORK: nothing of the user's own server.
SOUND_HOME=$WORK/sound-home
export XDG_RUNTIME_DIR=$WORK/runtime
export PULSE_RUNTIME_PATH=$XDG_RUNTIME_DIR/pulse
export PULSE_SERVER=unix:$PULSE_RUNTIME_PATH/native
export PULSE_SINK=$SOUND_SINK
export PULSE_CLIENTCONFIG=$SOUND_HOME/client.conf

stop_sound() {
    local pid
    for pid in "${SOUND_PIDS[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${SOUND_PIDS[@]}"; do wait "$pid" 2>/dev/null; done
    SOUND_PIDS=()
}
trap 'stop_sound; finish' EXIT

# need TOOL...: as require, but a missing tool fails the test: scripts/setup
# installs them all, and a test that cannot listen must not pass as skipped.
need() {
    local tool
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null; then
            echo "FAIL: $tool is not installed (scripts/setup installs it), so nothing can be heard"
            exit 1
        fi
    done
}

start_sound_server() {
    need pulseaudio pactl parec sox od
    mkdir -p "$SOUND_HOME" "$PULSE_RUNTIME_PATH"
    chmod 700 "$XDG_RUNTIME_DIR" "$PULSE_RUNTIME_PATH"
    # No autospawn: a client that cannot reach this server gets no other.
    echo "autospawn = no" >"$PULSE_CLIENTCONFIG"
    # As root too (CI runs as root): a per-user server with a private home,
    # no configuration files (-n), only the modules named here.
    HOME=$SOUND_HOME pulseaudio -n --daemonize=no --system=false --exit-idle-time=-1 \
        --use-pid-file=no --log-target=stderr \
        -L "module-null-sink sink_name=$SOUND_SINK rate=$SOUND_RATE" \
        -L "module-native-protocol-unix auth-anonymous=1 socket=$PULSE_RUNTIME_PATH/native" \
        >"$WORK/pulseaudio.log" 2>&1 &
    SOUND_PIDS+=($!)
    if ! wait_for 10 pactl info >/dev/null; then
        echo "FAIL: no sound server could be started here, so nothing can be heard:"
        sed 's/^/    /' "$WORK/pulseaudio.log" | tail -20
        exit 1
    fi
}

# record FILE: the sink's monitor into FILE from now on, until the test
# ends or stop_recording. Returns once the first samples are in.
record() {
    parec -d "$SOUND_SINK.monitor" --raw --format=s16le --rate=$SOUND_RATE --channels=1 \
        --latency-msec=10 >"$1" 2>>"$WORK/parec.log" &
    RECORDER=$!
    SOUND_PIDS+=($RECORDER)
    if ! wait_for 10 test -s "$1"; then
        echo "FAIL: the sound server's monitor records nothing"
        exit 1
    fi
}

# recorded_ms FILE: how much has been recorded, in milliseconds; the
# recording runs in real time, so this is "now" on its time line.
recorded_ms() { echo $(($(stat -c %s "$1") * 1000 / (2 * SOUND_RATE))); }

# peak FILE FROM_MS [TO_MS]: the largest amplitude either way (0 to 1)
# there, by sox. Milliseconds become samples rounded down, as in sounds().
peak() {
    local to=${3:-}
    sox -t raw -r $SOUND_RATE -e signed -b 16 -c 1 "$1" -n \
        trim "$(ms_to_samples "$2")" ${to:+"=$(ms_to_samples "$to")"} stat 2>&1 |
        awk '/^Maximum amplitude/ { top = $3; found = 1 }
             /^Minimum amplitude/ { if (-$3 > top) top = -$3 }
             END { print found ? top : 0 }'
}
ms_to_samples() { echo "$(($1 * SOUND_RATE / 1000))s"; }
louder_than() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }
# quiet PEAK: no louder than what sounds() takes for silence.
quiet() { ! louder_than "$1" 0.02; }

# sounds FILE [FROM_MS]: the stretches of sound from FROM_MS on, one a line
# as "START END PEAK" (milliseconds, peak 0 to 1). Sound is a 10 ms window
# with a sample above 0.02; gaps under 250 ms (between words) are within
# one stretch.
sounds() {
    local from=${2:-0}
    od -An -v -t d2 -w2 -j $((from * SOUND_RATE / 1000 * 2)) "$1" |
        awk -v from="$from" -v rate=$SOUND_RATE -v window=$((SOUND_RATE / 100)) '
            function flush() {
                if (start != "") printf "%d %d %.6f\n", start, end, top / 32768
                start = ""; top = 0
            }
            {
                v = $1 < 0 ? -$1 : $1
                if (v > loudest) loudest = v
                if (++n < window) next
                # The window began at sample w * window: its time, rounded
                # down, so that the time of a sound never runs past it.
                t = from + int(w * window * 1000 / rate)
                if (loudest > 655) {
                    if (start != "" && t - end >= 250) flush()
                    if (start == "") start = t
                    end = t + 10
                    if (loudest > top) top = loudest
                }
                w++; n = 0; loudest = 0
            }
            END { flush() }'
}

# sounded_since FILE MS: sound has come after MS and gone again: the
# recording's last 400 ms are silent.
sounded_since() {
    local now end
    now=$(recorded_ms "$1")
    end=$(sounds "$1" "$2" | tail -1 | cut -d' ' -f2)
    [ -n "$end" ] && [ $((now - end)) -ge 400 ]
}

# sounded_after FILE FROM_MS WHAT: once sound has come after FROM_MS and
# gone, checks that it is sound (a peak above 0.1) begun in silence after
# FROM_MS: an utterance after what came before it, with silence between.
# The stretch it made (START END PEAK) is left in $heard.
sounded_after() {
    local file=$1 from=$2 what=$3
    wait_for 15 sounded_since "$file" "$from"
    heard=$(sounds "$file" "$from" | head -1)
    local start=${heard%% *} top=${heard##* }
    check "$what sounds (peak ${top:-none} > 0.1)" louder_than "${top:-0}" 0.1
    begins_in_silence() { [ -n "$heard" ] && quiet "$(peak "$file" "$from" "$start")"; }
    check "$what begins in silence after what came before it" begins_in_silence
}

# hear_greeting_letter_and_line FILE: yaro, started in tmux session e2e
# with the recording into FILE running, at a shell prompt "yaro$ ": the
# greeting, a typed letter, then say line (keypad 0 latches the YARO key
# over keypad 8), each heard in turn.
hear_greeting_letter_and_line() {
    local file=$1 mark letter line
    sounded_after "$file" 0 "the greeting"
    check "the shell's prompt is on the virtual screen" screen_has 'yaro$'

    mark=$(recorded_ms "$file")
    tmux_ send-keys -t e2e -l 'c'
    sounded_after "$file" "$mark" "the typed letter"
    letter=$heard

    mark=$(recorded_ms "$file")
    tmux_ send-keys -t e2e KP0 KP8
    sounded_after "$file" "$mark" "say line"
    line=$heard
    # A line is longer than a letter: what sounded is what was asked for.
    length() { [ -n "$1" ] && echo $(($(echo "$1" | cut -d' ' -f2) - ${1%% *})) || echo 0; }
    check "say line sounds longer than the letter ($(length "$line") ms > $(length "$letter") ms)" \
        test "$(length "$line")" -gt "$(length "$letter")"
}
