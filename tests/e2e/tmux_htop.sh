#!/usr/bin/env bash
# htop's setup menu in the terminal bridge, in tmux: F2, then Down three
# times and Up in its list of categories, whose bar only its colour shows
# (htop parks its cursor elsewhere). After each key the first reading
# after the key's own echo names the category landed on. htop runs with
# one process, no meters and a ten-second refresh, so that its screen is
# quiet between keys and speech catches up with it.
#
#   tests/e2e/tmux_htop.sh path/to/yaro
set -u
. "$(dirname "$0")/lib.sh"
require tmux htop

DRIVE=$WORK/c
TRANSCRIPT=$WORK/speech.txt
mkdir -p "$DRIVE" "$WORK/home/.config/htop"
printf '@ECHO OFF\r\nYARO DECTLK /E/M/T\r\nBRIDGE\r\n' >"$DRIVE/AUTOEXEC.BAT"
cat >"$WORK/home/.config/htop/htoprc" <<'RC'
htop_version=3.2.2
config_reader_min_version=3
delay=100
enable_mouse=0
screen_tabs=0
header_layout=two_50_50
column_meters_0=
column_meter_modes_0=
column_meters_1=
column_meter_modes_1=
RC
tmux_ new-session -d -s e2e -x 80 -y 26 \
    "env HOME=$WORK/home TERM=xterm $YARO --drive $DRIVE --synth transcript:$TRANSCRIPT --keys fallback -- htop -p $$; echo \"yaro exited \$?\"; sleep 60"

# press KEY: the key, once htop's redraws and their echo are over (two
# seconds without speech), and until they are over again.
press() {
    wait_for 3 quiet_for 2
    lines_before=$(wc -l <"$TRANSCRIPT")
    tmux_ send-keys -t e2e "$1"
    sleep 0.3
    wait_for 3 quiet_for 2
}

check "htop is on the virtual screen" wait_for 40 screen_has 'F10Quit'
wait_for 10 grep -q 'say "system ready' "$TRANSCRIPT"
press F2
check "F2 shows the setup menu" wait_for 10 screen_has 'Categories'
got=""
for key in Down Down Down Up; do
    press "$key"
    got="$got[$(first_read)]"
done
reads_categories() {
    [[ "$got" == \[Header\ layout*\]\[Meters*\]\[Screens*\]\[Meters*\] ]]
}
check "each key's first reading names the category landed on" reads_categories
reads_categories || echo "read: $got"
tmux_ send-keys -t e2e F10
tmux_ send-keys -t e2e F10
check "htop ends, and yaro with it" wait_for 20 screen_has 'yaro exited 0'
tally
