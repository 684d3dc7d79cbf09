#!/usr/bin/env bash
# yaro in a terminal (tmux) with a hardware synthesizer on a serial line
# that misbehaves, stood in for by a pseudo-terminal whose far end a small
# program holds: one that answers every byte with XOFF and never sends XON,
# one that floods the line with noise and XOFF/XON, and one that goes away.
# Each time the keys still reach DOS, the caption line goes on, yaro's
# memory stays bounded, and Ctrl+Alt+End ends yaro at once.
#
#   tests/e2e/tmux_serial_faults.sh path/to/yaro
set -u
. "$(dirname "$0")/lib.sh"
require tmux python3

DRIVE=$WORK/c

# device.py MODE PATH_FILE: opens a pty, writes the path of its terminal
# end to PATH_FILE, and plays the synthesizer on the other end until
# PATH_FILE.stop appears (or, for "gone", closes its end on PATH_FILE.gone).
cat >"$WORK/device.py" <<'EOF'
import os, sys, time, select
mode, path_file = sys.argv[1], sys.argv[2]
master, slave = os.openpty()
with open(path_file + ".tmp", "w") as f:
    f.write(os.ttyname(slave))
os.rename(path_file + ".tmp", path_file)
os.set_blocking(master, False)
noise = b"".join(b"noise\x13\x11" + bytes([0x80 + i]) for i in range(64))
received = 0
while not os.path.exists(path_file + ".stop"):
    if mode == "gone" and os.path.exists(path_file + ".gone"):
        os.close(master)
        os.close(slave)
        while not os.path.exists(path_file + ".stop"):
            time.sleep(0.05)
        break
    ready, _, _ = select.select([master], [], [], 0.02)
    if ready:
        try:
            data = os.read(master, 4096)
        except OSError:
            data = b""
        received += len(data)
        with open(path_file + ".received", "w") as f:
            f.write(str(received))
        if data and mode == "xoff":
            os.write(master, b"\x13")
    if mode == "flood":
        try:
            while True:
                os.write(master, noise)
        except BlockingIOError:
            pass
EOF

DEVICE_PID=
start_device() {  # MODE
    rm -f "$WORK/path" "$WORK/path.stop" "$WORK/path.gone" "$WORK/path.received"
    python3 "$WORK/device.py" "$1" "$WORK/path" &
    DEVICE_PID=$!
    wait_for 10 test -s "$WORK/path"
}
stop_device() {
    touch "$WORK/path.stop"
    wait "$DEVICE_PID" 2>/dev/null
}
start_yaro() {
    # A sanitizer's build keeps freed memory aside a while: not here, where
    # memory is measured.
    tmux_ new-session -d -s e2e -x 80 -y 26 \
        "ASAN_OPTIONS=quarantine_size_mb=0:${ASAN_OPTIONS:-} $YARO --drive $DRIVE --synth serial:$(cat "$WORK/path") --keys fallback --dos 2>$WORK/err; echo \"yaro exited \$?\"; sleep 60"
    wait_for 20 screen_has 'C:\>'
}
yaro_pid() { pgrep -n -f -- "--synth serial:$(cat "$WORK/path")"; }
# Resident memory of yaro, in kB.
yaro_rss() { awk '/^VmRSS/ { print $2 }' "/proc/$(yaro_pid)/status"; }
# CPU time yaro takes over two seconds of waiting, in hundredths of a second.
yaro_cpu() { awk '{ print $14 + $15 }' "/proc/$(yaro_pid)/stat"; }
cpu_over_two_seconds() {
    local before after
    before=$(yaro_cpu)
    sleep 2
    after=$(yaro_cpu)
    echo "# CPU over two seconds: $((after - before)) hundredths"
    test "$((after - before))" -lt 60
}
quit_yaro() {
    tmux_ send-keys -t e2e C-M-End
    wait_for 5 screen_has 'yaro exited 0'
}
type_line() {
    tmux_ send-keys -t e2e -l "$1"
    tmux_ send-keys -t e2e Enter
}

# --- XOFF and never XON ------------------------------------------------------
start_device xoff
check "xoff: yaro starts at the DOS prompt" start_yaro
check "xoff: the synthesizer heard the start-up" wait_for 10 test -s "$WORK/path.received"
# Typed letters are spoken (their silencing frees the line each time); the
# prompt's own echo waits inside the video call until Alt silences.
tmux_ send-keys -t e2e -l 'ECHO held'
check "xoff: the keys reach DOS" wait_for 10 screen_has 'C:\>ECHO held'
tmux_ send-keys -t e2e Enter
tmux_ send-keys -t e2e KP*
check "xoff: with Alt, the program's output shows" wait_for 10 screen_matches '^held'
check "xoff: Ctrl+Alt+End ends yaro at once" quit_yaro
tmux_ kill-session -t e2e
stop_device

# --- A flood of noise, XOFF and XON ---------------------------------------
start_device flood
check "flood: yaro starts at the DOS prompt" start_yaro
rss_before=$(yaro_rss)
sleep 5
type_line 'ECHO flooded'
check "flood: the keys reach DOS and its output shows" wait_for 20 screen_matches '^flooded'
rss_after=$(yaro_rss)
echo "# resident memory: ${rss_before} kB, then ${rss_after} kB"
check "flood: yaro's memory stays bounded" test "$((rss_after - rss_before))" -lt 4000
check "flood: Ctrl+Alt+End ends yaro at once" quit_yaro
tmux_ kill-session -t e2e
stop_device

# --- The synthesizer goes away --------------------------------------------
start_device gone
check "gone: yaro starts at the DOS prompt" start_yaro
# A key first: the note on the way out is shown until then.
type_line 'ECHO before'
check "gone: DOS answers" wait_for 10 screen_matches '^before'
sleep 1
touch "$WORK/path.gone"
check "gone: the caption line says the synthesizer is lost" \
    wait_for 10 screen_row_has 26 'the synthesizer is lost (the serial line hung up)'
check "gone: and NO SOUND stays at its end" screen_matches '^the synthesizer is lost.* NO SOUND$'
check "gone: yaro sleeps, it does not spin on the hung-up line" cpu_over_two_seconds
type_line 'ECHO alone'
check "gone: DOS goes on" wait_for 10 screen_matches '^alone'
check "gone: the caption line goes on with the speech" wait_for 10 screen_row_has 26 '\ >'
check "gone: NO SOUND still at its end" screen_matches '\\ >.* NO SOUND$'
check "gone: Ctrl+Alt+End ends yaro at once" quit_yaro
check "gone: the failure is said once more on the way out" \
    grep -q "^yaro: the synthesizer on /dev/pts/[0-9]* is lost (the serial line hung up); speech went on on the caption line only$" "$WORK/err"
check "gone: and only once" test "$(grep -c 'is lost' "$WORK/err")" -eq 1
tmux_ kill-session -t e2e
stop_device

tally
