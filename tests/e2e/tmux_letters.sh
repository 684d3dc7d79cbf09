#!/usr/bin/env bash
# yaro in a terminal (tmux), letters beyond ASCII at the bridge's shell
# prompt: printf of "café naïve Zürich" typed as a user types it is heard
# as those words, in the transcript and on espeak-ng's input (in UTF-8),
# and printf of "Привет", which the PC's code page lacks, is heard as its
# transliteration, "Privet", never as nothing.
#
#   tests/e2e/tmux_letters.sh path/to/yaro
set -u
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/sound.sh"
require tmux bash

# Привет in UTF-8, as octal escapes for printf: the PC's keyboard cannot
# type Cyrillic, a program can print it.
PRIVET='\320\237\321\200\320\270\320\262\320\265\321\202'

start_yaro() {  # --synth CHOICE, then what env gets before yaro
    local synth=$1
    shift
    tmux_ new-session -d -s e2e -x 80 -y 26 -c "$WORK" \
        "env PS1='yaro\$ ' $* $YARO --drive $WORK/c --synth $synth --keys fallback -- bash --norc --noprofile 2>$WORK/err; echo \"yaro exited \$?\"; sleep 60"
}
end_yaro() {
    tmux_ send-keys -t e2e C-u
    tmux_ send-keys -t e2e -l 'exit'
    tmux_ send-keys -t e2e Enter
    check "yaro ends with the shell" wait_for 30 screen_has 'yaro exited 0'
    check "nothing was said on stderr" test ! -s "$WORK/err"
    tmux_ kill-session -t e2e
}
run_printf() {  # the printf's argument, typed as keys
    tmux_ send-keys -t e2e -l "printf '$1\\n'"
    tmux_ send-keys -t e2e Enter
}

# --- The transcript ----------------------------------------------------------
TRANSCRIPT=$WORK/speech.txt
start_yaro "transcript:$TRANSCRIPT"
check "the shell's prompt is on the virtual screen" wait_for 20 screen_has 'yaro$'
check "the screen reader started" wait_for 10 grep -q 'say "system ready' "$TRANSCRIPT"

said_before=$(utterances "$TRANSCRIPT" | wc -l)
said_since() { utterances "$TRANSCRIPT" | tail -n +$((said_before + 1)); }
# One word of an utterance, on its own.
heard_word() { said_since | tr ' ' '\n' | grep -qx -- "$1"; }
run_printf 'café naïve Zürich'
check "the output is on the PC's screen as the PC's letters" \
    wait_for 10 screen_matches '^café naïve Zürich *$'
for word in café naïve Zürich; do
    check "the transcript heard \"$word\"" wait_for 5 heard_word "$word"
done

said_before=$(utterances "$TRANSCRIPT" | wc -l)
run_printf "$PRIVET"
check "Привет is on the PC's screen as Privet" wait_for 10 screen_matches '^Privet *$'
check "the transcript heard \"Privet\"" wait_for 5 heard_word Privet
end_yaro

# --- espeak-ng's input -------------------------------------------------------
# A library preloaded into yaro writes down what yaro hands espeak-ng; an
# ASan build of yaro lets a library come before its own run-time. The same
# two printfs run from a file: with espeak-ng each typed key's echo cuts
# the last one off, which takes its time on a busy machine.
printf "printf 'café naïve Zürich\\n'\nprintf '%s\\n'\n" "$PRIVET" >"$WORK/w"
SPY=$(dirname "$YARO")/libyaro_espeak_input_log.so
[ -f "$SPY" ] || { echo "FAIL: no $SPY (the build makes it beside yaro)"; exit 1; }
INPUT=$WORK/espeak-input.txt
start_sound_server
start_yaro espeak "LD_PRELOAD=$SPY YARO_ESPEAK_INPUT=$INPUT" \
    "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
check "the shell's prompt is on the virtual screen" wait_for 20 screen_has 'yaro$'
check "espeak-ng was handed the greeting" wait_for 10 grep -q 'system ready' "$INPUT"

# Every text handed to espeak-ng is marked UTF-8 and is UTF-8.
all_utf8() { ! grep -qv '^utf8 ' "$INPUT" && iconv -f UTF-8 -t UTF-8 "$INPUT" >/dev/null; }
handed_word() { tr ' ' '\n' <"$INPUT" | grep -qx -- "$1"; }
tmux_ send-keys -t e2e -l 'bash w'
tmux_ send-keys -t e2e Enter
check "the output is on the PC's screen" wait_for 30 screen_matches '^Privet *$'
for word in café naïve Zürich Privet; do
    check "espeak-ng was handed \"$word\"" wait_for 10 handed_word "$word"
done
check "all of it as UTF-8" all_utf8
end_yaro

tally
