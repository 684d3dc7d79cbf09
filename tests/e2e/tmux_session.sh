#!/usr/bin/env bash
# yaro in a terminal (tmux), end to end: a shell in the terminal bridge,
# keys typed with tmux send-keys in the fallback key scheme, the virtual
# screen read with capture-pane, the speech read from a transcript. Then
# the command line's errors, and an end by signal.
#
#   tests/e2e/tmux_session.sh path/to/yaro
set -u
. "$(dirname "$0")/lib.sh"
require tmux bash

DRIVE=$WORK/c
TRANSCRIPT=$WORK/speech.txt
start_yaro() {  # [options...] -- program
    tmux_ new-session -d -s e2e -x 80 -y 26 \
        "env PS1='yaro\$ ' $YARO --drive $DRIVE --synth transcript:$TRANSCRIPT --keys fallback $*; echo \"yaro exited \$?\"; sleep 60"
}
alternate_screen() { [ "$(tmux_ display -p -t e2e '#{alternate_on}')" = "$1" ]; }

# --- A shell in the bridge -------------------------------------------------
start_yaro -- bash --norc --noprofile
check "the shell's prompt is on the virtual screen" wait_for 20 screen_has 'yaro$'
check "drive C: was made with an AUTOEXEC.BAT that starts the screen reader and the bridge" \
    grep -q -e '^YARO DECTLK' -e '^BRIDGE' "$DRIVE/AUTOEXEC.BAT"
check "yaro is on the alternate screen" alternate_screen 1
check "the screen reader started and said so" wait_for 10 grep -q 'say "system ready' "$TRANSCRIPT"
last_said() { utterances "$TRANSCRIPT" | tail -1 | sed 's/ *$//'; }
caption_shows_last_utterance() { [ -n "$(last_said)" ] && screen_row 26 | grep -qF -- "$(last_said)"; }
note_shown() { screen_row 26 | grep -qE -- "^Ctrl\\+Alt\\+End or keypad / then Q ends yaro; speech: a transcript in (/|\.\.\.).*speech\.txt *$"; }
check "until the first key the caption line keeps the speech output's note, with how to end yaro" \
    note_shown

said_before=$(utterances "$TRANSCRIPT" | wc -l)
tmux_ send-keys -t e2e -l 'echo bridge test output'
tmux_ send-keys -t e2e Enter
check "the command's output is on the virtual screen" wait_for 10 screen_matches '^bridge test output *$'
said_since() { utterances "$TRANSCRIPT" | tail -n +$((said_before + 1)); }
typed_letters_echoed() { said_since | tr -d ' ' | tr '\n' ' ' | grep -q 'e c h o'; }
check "the typed letters were echoed one by one" wait_for 5 typed_letters_echoed
output_spoken() { said_since | grep -q 'output'; }
check "the command's output was spoken as screen echo" wait_for 5 output_spoken
check "after the first key the caption line shows what was said last" \
    wait_for 5 caption_shows_last_utterance

# Say line in the fallback scheme: keypad 0 latches the YARO key over keypad 8.
said_before=$(utterances "$TRANSCRIPT" | wc -l)
tmux_ send-keys -t e2e KP0 KP8
line_read() { said_since | grep -q 'yaro'; }
check "YARO+keypad 8 read the prompt's line" wait_for 5 line_read

# Whatever those keys left on the shell's line goes first.
tmux_ send-keys -t e2e C-e C-u
tmux_ send-keys -t e2e -l 'exit 3'
tmux_ send-keys -t e2e Enter
check "yaro ends with the shell, with its exit status" wait_for 10 screen_has 'yaro exited 3'
check "the terminal is back on its own screen" alternate_screen 0
tmux_ kill-session -t e2e

# --- Ended by a signal -----------------------------------------------------
start_yaro -- bash --norc --noprofile
wait_for 20 screen_has 'yaro$'
yaro_pid=$(pgrep -f -n -- "$YARO --drive $DRIVE")
[ -n "$yaro_pid" ] && kill -TERM "$yaro_pid"
check "SIGTERM ends yaro with 128 + 15" wait_for 10 screen_has 'yaro exited 143'
check "and the terminal is back on its own screen" alternate_screen 0
tmux_ kill-session -t e2e

# --- The command line's errors -------------------------------------------
"$YARO" --no-such-option >/dev/null 2>"$WORK/err"
check "an unknown option is a usage error (2)" test $? -eq 2
"$YARO" --drive "$DRIVE" </dev/null >/dev/null 2>"$WORK/err"
status=$?
check "without a terminal: 1 and a message" test $status -eq 1 -a -n "$(grep 'must be a terminal' "$WORK/err")"
tmux_ new-session -d -s e2e -x 70 -y 20 "$YARO --drive $DRIVE 2>$WORK/small; echo \"yaro exited \$?\"; sleep 60"
check "a terminal smaller than 80 x 26: 1" wait_for 10 screen_has 'yaro exited 1'
check "and a message that says so" grep -q 'at least 80 x 26' "$WORK/small"
tmux_ kill-session -t e2e
tmux_ new-session -d -s e2e -x 80 -y 26 "$YARO --drive $DRIVE --synth serial:/nonexistent/ttyS9 2>$WORK/serial; echo \"yaro exited \$?\"; sleep 60"
check "a serial device that cannot be opened: 1" wait_for 10 screen_has 'yaro exited 1'
check "and a message that names it" grep -q 'cannot open /nonexistent/ttyS9' "$WORK/serial"
tmux_ kill-session -t e2e
# espeak asked for: it speaks if an audio device opens, and otherwise yaro
# says there is none and ends with 1.
tmux_ new-session -d -s e2e -x 80 -y 26 \
    "$YARO --drive $DRIVE --synth espeak -- bash --norc --noprofile 2>$WORK/audio; echo \"yaro exited \$?\"; sleep 60"
espeak_answered() { screen_has 'yaro exited 1' || screen_has '$ ' || screen_has '# '; }
wait_for 20 espeak_answered
espeak_outcome_is_clear() {
    if screen_has 'yaro exited 1'; then grep -q 'no audio device' "$WORK/audio"; else ! screen_has 'yaro exited'; fi
}
check "espeak asked for: it speaks, or yaro says there is no audio device" espeak_outcome_is_clear
tmux_ kill-session -t e2e

tally
