# Helpers for the end-to-end tests that run yaro in tmux: the yaro under
# test (the script's first argument), a tmux server of the test's own,
# waiting for the screen, and a tally of checks.

YARO=$(realpath "${1:-}" 2>/dev/null)
[ -x "$YARO" ] || { echo "no yaro at ${1:-}"; exit 1; }

passed=0
failed=0
SOCKET="yaro-e2e-$$"
WORK=$(mktemp -d)

# The test's server, once a session has started it, stays up when its last
# session ends: a test that ends one session and starts the next would
# otherwise race the server's exit ("server exited unexpectedly"). It starts
# with the first session, so that it has the environment the test set up by
# then (a sound server's address, say).
tmux_() {
    if [ "${1:-}" = new-session ]; then
        tmux -L "$SOCKET" "$@" \; set-option -g exit-empty off
    else
        tmux -L "$SOCKET" "$@"
    fi
}

finish() {
    tmux_ kill-server 2>/dev/null
    [ -n "${YARO_E2E_KEEP:-}" ] && echo "kept $WORK" || rm -rf "$WORK"
}
trap finish EXIT

require() {
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null; then
            echo "SKIP: $tool is not installed"
            exit 77
        fi
    done
}

# start_shell DRIVE TRANSCRIPT: yaro in the test's tmux session, on the
# drive, speaking to the transcript, in the fallback key scheme, with bash
# (prompt "yaro$ ") in the bridge; then waits until the prompt is on the
# virtual screen and "system ready" was said, and fails when either does
# not come. A session from before is renamed out of the way, since ending
# it would end the server.
start_shell() {
    tmux_ rename-session -t e2e earlier 2>/dev/null
    tmux_ new-session -d -s e2e -x 80 -y 26 \
        "env PS1='yaro\$ ' $YARO --drive $1 --synth transcript:$2 --keys fallback -- bash --norc --noprofile; echo \"yaro exited \$?\"; sleep 60"
    wait_for 20 screen_has 'yaro$' && wait_for 10 grep -q 'say "system ready' "$2"
}

# start_program NAME PROGRAM...: yaro in the test's tmux session on a fresh
# drive, $WORK/NAME ($DRIVE), speaking to $WORK/NAME.txt ($TRANSCRIPT), in
# the fallback key scheme, with PROGRAM in the bridge and the shell prompt
# $PROMPT ("yaro$ " unless set). The drive's AUTOEXEC.BAT is the one yaro
# writes, or runs the screen reader's line $AUTOEXEC. Then waits until
# "system ready" was said.
start_program() {
    local name=$1
    shift
    DRIVE=$WORK/$name
    TRANSCRIPT=$WORK/$name.txt
    mkdir -p "$DRIVE"
    [ -n "${AUTOEXEC:-}" ] && printf '@ECHO OFF\r\n%s\r\nBRIDGE\r\n' "$AUTOEXEC" >"$DRIVE/AUTOEXEC.BAT"
    tmux_ new-session -d -s e2e -x 80 -y 26 \
        "env PS1='${PROMPT:-yaro\$ }' $YARO --drive $DRIVE --synth transcript:$TRANSCRIPT --keys fallback -- $*; echo \"yaro exited \$?\"; sleep 60"
    wait_for 30 grep -q 'say "system ready' "$TRANSCRIPT"
}

screen() { tmux_ capture-pane -t e2e -p 2>/dev/null; }
screen_row() { screen | sed -n "$1p"; }

# wait_for SECONDS COMMAND...: until the command succeeds.
wait_for() {
    local limit=$(($1 * 10))
    shift
    for ((i = 0; i < limit; i++)); do
        "$@" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}
screen_has() { screen | grep -qF -- "$1"; }
screen_lacks() { ! screen | grep -qF -- "$1"; }
screen_row_has() { screen_row "$1" | grep -qF -- "$2"; }
screen_matches() { screen | grep -qE -- "$1"; }

# The texts of the utterances in a transcript, one a line, in order.
utterances() {
    [ -f "$1" ] || return 0
    sed -n 's/^[0-9.]* say "\(.*\)"\( volume.*\| pitch.*\| rate.*\)\?$/\1/p' "$1"
}

# quiet_for SECONDS: no utterance added to $TRANSCRIPT in that time.
quiet_for() {
    local before
    before=$(utterances "$TRANSCRIPT" | wc -l)
    sleep "$1"
    [ "$(utterances "$TRANSCRIPT" | wc -l)" -eq "$before" ]
}
quiet_for_a_second() { quiet_for 1; }

# The first utterance heard after the key's own echo, the key typed when
# $TRANSCRIPT had $lines_before lines: the screen echo of the program's
# redraw ends with a silence when the reading after the key takes over. An
# utterance silenced at the moment it was sent (the same time stamp) is
# never heard, and is passed over.
first_read() {
    tail -n +$((lines_before + 1)) "$TRANSCRIPT" | sed -n '/^[0-9.]* silence/,$p' |
        awk '$2 == "say" { if (said != "") print said; said = $0; at = $1; next }
             $2 == "silence" && said != "" && $1 == at { said = "" }
             END { if (said != "") print said }' >"$WORK/since"
    utterances "$WORK/since" | sed 's/^ *//; s/ *$//' | head -1
}

check() {
    local what=$1
    shift
    if "$@"; then
        echo "ok - $what"
        passed=$((passed + 1))
    else
        echo "not ok - $what"
        failed=$((failed + 1))
    fi
}

tally() {
    echo "$passed passed, $failed failed"
    [ "$failed" -eq 0 ]
}
