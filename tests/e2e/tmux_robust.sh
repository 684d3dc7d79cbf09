#!/usr/bin/env bash
# yaro in a terminal (tmux), where it meets the host: DOS's clock is the
# host's local time (files DOS writes carry today's date, their host times
# true ones), and a speech output named wrongly or failing says so.
#
#   tests/e2e/tmux_robust.sh path/to/yaro
set -u
. "$(dirname "$0")/lib.sh"
require tmux

DRIVE=$WORK/c

# --- DOS's clock: local time, nine hours ahead of UTC here ----------------
tmux_ new-session -d -s e2e -x 80 -y 26 \
    "TZ=JST-9 $YARO --drive $DRIVE --synth captions --keys fallback --dos; echo \"yaro exited \$?\"; sleep 60"
check "the DOS prompt is on the virtual screen" wait_for 20 screen_has 'C:\>'
tmux_ send-keys -t e2e -l 'ECHO dated > DATED.TXT'
tmux_ send-keys -t e2e Enter
check "the file was written" wait_for 10 test -f "$DRIVE/DATED.TXT"
tmux_ send-keys -t e2e -l 'DIR DATED.TXT'
tmux_ send-keys -t e2e Enter
today=$(TZ=JST-9 date +%m-%d-%y)
check "DIR shows today's local date ($today)" wait_for 10 screen_matches "^DATED +TXT +[0-9]+ $today "
mtime=$(stat -c %Y "$DRIVE/DATED.TXT" 2>/dev/null || echo 0)
check "the host's time of the file is the true time" test $(( $(date +%s) - mtime )) -lt 120 -a $(( $(date +%s) - mtime )) -gt -120
tmux_ kill-session -t e2e

# --- Speech outputs --------------------------------------------------------
"$YARO" --drive "$DRIVE" --synth bogus >/dev/null 2>"$WORK/err"
check "an unknown speech output is a usage error (2)" test $? -eq 2
check "and the message names it" grep -q 'no such speech output: bogus' "$WORK/err"
"$YARO" --drive "$DRIVE" --synth serial:/dev/ttyS0,9601 >/dev/null 2>"$WORK/err"
check "a speed the host line cannot take is a usage error (2)" test $? -eq 2
if [ -w /dev/full ]; then
    tmux_ new-session -d -s e2e -x 80 -y 26 \
        "$YARO --drive $DRIVE --synth transcript:/dev/full --keys fallback --dos 2>$WORK/full; echo \"yaro exited \$?\"; sleep 60"
    check "a transcript that cannot be written ends yaro with 1" wait_for 20 screen_has 'yaro exited 1'
    check "and says why" grep -q 'cannot write the transcript /dev/full: No space left on device' "$WORK/full"
    tmux_ kill-session -t e2e
fi

tally
