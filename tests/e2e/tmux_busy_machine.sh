#!/usr/bin/env bash
# yaro in a terminal (tmux) while DOS never reaches an idle point: a batch
# file that loops with a key typed ahead (the shell's look for Ctrl+C
# between lines always finds that key), and TYPE of a large file. The quit
# keys, the signals that end yaro and the screen are served all the same.
#
#   tests/e2e/tmux_busy_machine.sh path/to/yaro
set -u
. "$(dirname "$0")/lib.sh"
require tmux

DRIVE=$WORK/c
mkdir -p "$DRIVE"
printf '@ECHO OFF\r\n:A\r\nGOTO A\r\n' >"$DRIVE/LOOP.BAT"

start_yaro() {
    tmux_ new-session -d -s e2e -x 80 -y 26 \
        "$YARO --drive $DRIVE --synth captions --keys fallback --dos; echo \"yaro exited \$?\"; sleep 60"
    wait_for 20 screen_has 'C:\>'
    YARO_PID=$(pgrep -P "$(tmux_ display -p -t e2e '#{pane_pid}')" -f "$YARO")
}
# LOOP, Enter, then a key the loop never reads.
start_loop() {
    tmux_ send-keys -t e2e -l 'LOOP'
    tmux_ send-keys -t e2e Enter
    sleep 0.5
    tmux_ send-keys -t e2e -l 'x'
    sleep 1
}
# gone_within MILLISECONDS: yaro's process has ended that soon after $T0
# (if not, it is ended, so that no machine spins on after the test).
gone_within() {
    while kill -0 "$YARO_PID" 2>/dev/null; do
        if [ $(( ($(date +%s%N) - T0) / 1000000 )) -gt "$1" ]; then
            kill -KILL "$YARO_PID" 2>/dev/null
            return 1
        fi
        sleep 0.02
    done
}
# busy: yaro takes a core's time.
busy() {
    local before after
    before=$(awk '{print $14 + $15}' "/proc/$YARO_PID/stat")
    sleep 1
    after=$(awk '{print $14 + $15}' "/proc/$YARO_PID/stat")
    [ $((after - before)) -ge 30 ]
}

# --- keypad / then Q --------------------------------------------------------
start_yaro
check "yaro started" test -n "$YARO_PID"
start_loop
check "the loop keeps the machine busy" busy
T0=$(date +%s%N)
tmux_ send-keys -t e2e -l $'\eOo'
tmux_ send-keys -t e2e -l 'q'
check "keypad / then Q ends yaro within a second" gone_within 1000
check "with status 0" wait_for 5 screen_has 'yaro exited 0'
tmux_ kill-session -t e2e

# --- SIGTERM ---------------------------------------------------------------
start_yaro
start_loop
T0=$(date +%s%N)
kill -TERM "$YARO_PID"
check "SIGTERM ends yaro within a second" gone_within 1000
check "with status 143" wait_for 5 screen_has 'yaro exited 143'
tmux_ kill-session -t e2e

# --- TYPE of a large file: the screen and SIGINT ----------------------------
head -c 40000000 /dev/zero | tr '\0' 'y' | fold -w 79 | sed 's/$/\r/' >"$DRIVE/BIG.TXT"
start_yaro
tmux_ send-keys -t e2e -l 'TYPE BIG.TXT'
tmux_ send-keys -t e2e Enter
check "the screen follows TYPE as it runs" wait_for 5 screen_matches '^yyyyyyyy'
check "TYPE keeps the machine busy" busy
T0=$(date +%s%N)
kill -INT "$YARO_PID"
check "SIGINT ends yaro within a second" gone_within 1000
check "with status 130" wait_for 5 screen_has 'yaro exited 130'
tmux_ kill-session -t e2e

tally
