#!/usr/bin/env bash
# A program that answers each cursor key only after 60 ms, in the terminal
# bridge in tmux: ten next-line commands (keypad 2, the PC cursor active)
# typed 100 ms apart. Each moves the program's cursor a line down. With the
# screen reader in normal mode (YARO DECTLK) the line read after each key is
# the one the cursor landed on: every line, in order. In emulation mode
# (YARO DECTLK /E) a reading waits until the screen has been quiet for the
# quiet delay, so keys 100 ms apart are read once, after the last: the line
# the cursor landed on, none a stale one. In a terminal session (/T, with
# /E/M as a new drive's AUTOEXEC.BAT has it) the program's asking for the
# next key tells that its screen is drawn: every line is read, in order.
#
#   tests/e2e/tmux_slow_program.sh path/to/yaro
set -u
. "$(dirname "$0")/lib.sh"
require tmux python3

cat >"$WORK/slow.py" <<'PROGRAM'
import os, sys, termios, time, tty
words = ("alpha bravo charlie delta echo foxtrot golf hotel india juliet kilo lima mike "
         "november oscar papa quebec romeo sierra tango").split()
tty.setraw(0)
out = sys.stdout
out.write("\x1b[2J\x1b[H" + "".join("item %s\r\n" % w for w in words) + "\x1b[1;1H")
out.flush()
row = 0
while True:
    keys = os.read(0, 64)
    if b"q" in keys:
        break
    for _ in range(keys.count(b"[B") + keys.count(b"OB")):
        time.sleep(0.060)
        row = min(row + 1, len(words) - 1)
        out.write("\x1b[%d;1H" % (row + 1))
        out.flush()
PROGRAM

lines_read() {
    utterances "$TRANSCRIPT" | tail -n +$((said_before + 1)) | sed 's/ *$//' | grep -E '^item [a-z]+$' |
        tr '\n' ' ' | sed 's/ $//'
}
# ten_keys_read MODE AUTOEXEC-LINE EXPECTED
ten_keys_read() {
    local mode=$1 expected=$3
    DRIVE=$WORK/$mode
    TRANSCRIPT=$WORK/$mode.txt
    mkdir -p "$DRIVE"
    printf '@ECHO OFF\r\n%s\r\nBRIDGE\r\n' "$2" >"$DRIVE/AUTOEXEC.BAT"
    tmux_ new-session -d -s e2e -x 80 -y 26 \
        "$YARO --drive $DRIVE --synth transcript:$TRANSCRIPT --keys fallback -- python3 $WORK/slow.py; echo \"yaro exited \$?\"; sleep 60"
    check "$mode: the program's lines are on the virtual screen" wait_for 20 screen_has 'item tango'
    wait_for 10 grep -q 'say "system ready' "$TRANSCRIPT"
    wait_for 20 quiet_for_a_second
    said_before=$(utterances "$TRANSCRIPT" | wc -l)
    for ((i = 0; i < 10; i++)); do
        tmux_ send-keys -t e2e KP2
        sleep 0.1
    done
    wait_for 20 quiet_for_a_second
    check "$mode: the lines read are those the program's cursor landed on" [ "$(lines_read)" = "$expected" ]
    [ "$(lines_read)" = "$expected" ] || echo "read: $(lines_read)"
    tmux_ send-keys -t e2e -l q
    check "$mode: yaro ends with the program" wait_for 10 screen_has 'yaro exited 0'
    tmux_ kill-session -t e2e
}

ten_keys_read normal "YARO DECTLK" \
    "item bravo item charlie item delta item echo item foxtrot item golf item hotel item india item juliet item kilo"
ten_keys_read emulation "YARO DECTLK /E" "item kilo"
ten_keys_read terminal "YARO DECTLK /E/M/T" \
    "item bravo item charlie item delta item echo item foxtrot item golf item hotel item india item juliet item kilo"
tally
