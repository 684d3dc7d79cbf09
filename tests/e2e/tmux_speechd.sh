#!/usr/bin/env bash
# yaro in a terminal (tmux) speaking through speech-dispatcher: a
# dispatcher of the test's own (its espeak-ng module, playing on the test's
# sound server, sound.sh), and the greeting, a typed letter and a line read
# each heard in turn, as with yaro's own espeak-ng.
#
#   tests/e2e/tmux_speechd.sh path/to/yaro
set -u
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/sound.sh"
require tmux bash
need speech-dispatcher
start_sound_server

# Only the configuration written here: the espeak-ng module on PulseAudio.
CONFIG=$WORK/speechd
mkdir -p "$CONFIG/modules" "$WORK/speechd-log"
cat >"$CONFIG/speechd.conf" <<'CONF'
AudioOutputMethod "pulse"
AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"
DefaultModule espeak-ng
DefaultLanguage "en"
CONF
: >"$CONFIG/modules/espeak-ng.conf"
export SPEECHD_ADDRESS=unix_socket:$WORK/speechd.sock
speech-dispatcher --run-single --timeout 0 --log-level 1 --communication-method unix_socket \
    --socket-path "$WORK/speechd.sock" --config-dir "$CONFIG" --pid-file "$WORK/speechd.pid" \
    --log-dir "$WORK/speechd-log" >"$WORK/speechd.out" 2>&1 &
SOUND_PIDS+=($!)
if ! wait_for 10 test -S "$WORK/speechd.sock"; then
    echo "FAIL: speech-dispatcher did not start:"
    tail -20 "$WORK/speechd.out" | sed 's/^/    /'
    exit 1
fi

REC=$WORK/yaro.raw
record "$REC"
tmux_ new-session -d -s e2e -x 80 -y 26 -c "$WORK" \
    "env PS1='yaro\$ ' $YARO --drive $WORK/c --synth speechd --keys fallback -- bash --norc --noprofile 2>$WORK/err; echo \"yaro exited \$?\"; sleep 60"
hear_greeting_letter_and_line "$REC"

tmux_ send-keys -t e2e C-u
tmux_ send-keys -t e2e -l 'exit'
tmux_ send-keys -t e2e Enter
check "yaro ends with the shell" wait_for 10 screen_has 'yaro exited 0'
check "nothing was said on stderr" test ! -s "$WORK/err"
tmux_ kill-session -t e2e

tally
