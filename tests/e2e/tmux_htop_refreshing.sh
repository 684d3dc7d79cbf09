#!/usr/bin/env bash
# htop at its default refresh in the terminal bridge, in tmux, with its
# redraws heard: yaro sleeps between them, on a new drive and in normal
# mode alike. The synthesizer takes far less than htop redraws, so screen
# echo always has speech waiting; it must wait without yaro waking for it
# thousands of times a second. Judged by the CPU time yaro uses.
#
#   tests/e2e/tmux_htop_refreshing.sh path/to/yaro
set -u
. "$(dirname "$0")/lib.sh"
require tmux htop

# cpu_jiffies PID: the CPU time the process has used, in clock ticks.
cpu_jiffies() { awk '{print $14 + $15}' "/proc/$1/stat"; }
said() { grep -c 'say "' "$TRANSCRIPT" 2>/dev/null || echo 0; }
said_more_than() { [ "$(said)" -gt "$1" ]; }

for autoexec in "" "YARO DECTLK /M"; do
    what=${autoexec:-a new drive}
    DRIVE=$WORK/c-${#autoexec}
    TRANSCRIPT=$WORK/speech-${#autoexec}.txt
    mkdir -p "$DRIVE" "$WORK/home"
    [ -n "$autoexec" ] && printf '@ECHO OFF\r\n%s\r\nBRIDGE\r\n' "$autoexec" >"$DRIVE/AUTOEXEC.BAT"
    tmux_ rename-session -t e2e earlier 2>/dev/null
    tmux_ new-session -d -s e2e -x 80 -y 26 \
        "env HOME=$WORK/home TERM=xterm $YARO --drive $DRIVE --synth transcript:$TRANSCRIPT --keys fallback -- htop; sleep 60"
    # htop's screen is being heard (in normal mode it is drawn only as
    # fast as it is spoken).
    check "$what: htop is heard" wait_for 20 said_more_than 5
    pane=$(tmux_ display -p -t e2e '#{pane_pid}')
    pid=$(cut -d' ' -f1 "/proc/$pane/task/$pane/children")
    before_said=$(said)
    before=$(cpu_jiffies "$pid")
    sleep 5
    after=$(cpu_jiffies "$pid")
    check "$what: htop's redraws are heard meanwhile" said_more_than "$before_said"
    # At most 3 % of a core (15 ticks in 5 s), or that times the CPU scale
    # of an instrumented build; it used about 8 % when each look at the
    # keyboard woke it while the synthesizer held the line.
    limit=$((15 * ${YARO_E2E_CPU_SCALE:-1}))
    check "$what: yaro sleeps between htop's redraws ($((after - before)) ticks in 5 s, at most $limit)" \
        test $((after - before)) -le "$limit"
done

tally
