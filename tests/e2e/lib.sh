# Helpers for the end-to-end tests that run yaro in tmux: a tmux server of
# the test's own, waiting for the screen, and a tally of checks.
#
# A check tagged with a behaviour that has not landed yet (listed in
# YARO_E2E_WAITING) is run and reported, but does not count as a failure;
# remove a behaviour from the list when it lands, and its checks count.

: "${YARO_E2E_WAITING:=}"

passed=0
failed=0
SOCKET="yaro-e2e-$$"
WORK=$(mktemp -d)

tmux_() { tmux -L "$SOCKET" "$@"; }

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
screen_matches() { screen | grep -qE -- "$1"; }

# The texts of the utterances in a transcript, one a line, in order.
utterances() {
    [ -f "$1" ] || return 0
    sed -n 's/^[0-9.]* say "\(.*\)"\( volume.*\| pitch.*\| rate.*\)\?$/\1/p' "$1"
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

# check_when BEHAVIOUR WHAT COMMAND...: a check of the screen reader's own
# behaviour, counted once that behaviour has landed.
check_when() {
    local behaviour=$1 what=$2
    shift 2
    case " $YARO_E2E_WAITING " in
        *" $behaviour "*)
            if "$@"; then
                echo "ok (though $behaviour is still listed as waiting) - $what"
            else
                echo "waiting on $behaviour - $what"
            fi
            ;;
        *) check "$what" "$@" ;;
    esac
}

tally() {
    echo "$passed passed, $failed failed"
    [ "$failed" -eq 0 ]
}
