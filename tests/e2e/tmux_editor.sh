#!/usr/bin/env bash
# A real editor in the terminal bridge, in tmux: twenty cursor keys for the
# program typed at full speed, then twenty next-line commands (keypad 2)
# with the PC cursor active. Each next line moves the editor's cursor a line
# down, and each line read must be the line the editor's cursor landed on.
#
#   tests/e2e/tmux_editor.sh path/to/yaro
set -u
. "$(dirname "$0")/lib.sh"
require tmux vim

# Sixty lines of words the speech rules leave as they are.
tens=(zero one two three four five six)
units=(zero one two three four five six seven eight nine)
for ((n = 1; n <= 60; n++)); do echo "line ${tens[$((n / 10))]} ${units[$((n % 10))]}"; done >"$WORK/text"
TRANSCRIPT=$WORK/speech.txt
tmux_ new-session -d -s e2e -x 80 -y 26 \
    "$YARO --drive $WORK/c --synth transcript:$TRANSCRIPT --keys fallback -- vim -u NONE -i NONE -n -N -c 'set ruler' $WORK/text; echo \"yaro exited \$?\"; sleep 60"
check "the editor shows the file on the virtual screen" wait_for 20 screen_has 'line zero one'
check "with its cursor on line 1" wait_for 5 screen_matches ' 1,1 +Top'
wait_for 10 grep -q 'say "system ready' "$TRANSCRIPT"

# Twenty times the key, at full speed: one tmux command.
twenty() {
    local keys=()
    for ((i = 0; i < 20; i++)); do keys+=("$1"); done
    tmux_ send-keys -t e2e "${keys[@]}"
}
# Alt with the keypad gives the program its cursor keys.
twenty M-KP2
check "twenty Alt+keypad 2 at full speed moved the editor's cursor twenty lines" \
    wait_for 20 screen_matches ' 21,1 +Top'

# The screen's echo is over first: it is sent as fast as the synthesizer
# takes it, which leaves pauses of over a second between its pieces.
wait_for 40 quiet_for 2
said_before=$(utterances "$TRANSCRIPT" | wc -l)
# Keypad 2 alone is next line: with the PC cursor active it moves the
# editor's cursor by a cursor key and reads the line it lands on.
twenty KP2
check "twenty next lines at full speed moved the editor's cursor twenty lines" \
    wait_for 20 screen_matches ' 41,1 +'
# Keys typed ahead are taken one after another and the line is read when
# none is left waiting, so the burst may read fewer lines than twenty; each
# line that is read must be the one the editor's cursor is on by then: in
# order, none a stale screen's, the last line 41. A line the editor scrolls
# in is heard by screen echo and then read: the same line twice.
lines_read_match() {
    local said expected previous=22 line number
    said=$(utterances "$TRANSCRIPT" | tail -n +$((said_before + 1)) | sed 's/ *$//' | grep -E '^line [a-z]+ [a-z]+$')
    [ -n "$said" ] || return 1
    while read -r line; do
        number=$(grep -nxF -- "$line" "$WORK/text" | cut -d: -f1)
        [ -n "$number" ] && [ "$number" -ge "$previous" ] && [ "$number" -le 41 ] || return 1
        previous=$number
    done <<<"$said"
    [ "$previous" -eq 41 ]
}
check "every line read at full speed is the line under the editor's cursor, the last line 41" \
    wait_for 10 lines_read_match

# Esc alone, then a moment: an Esc with a key right after it is Alt+key.
tmux_ send-keys -t e2e Escape
sleep 0.3
tmux_ send-keys -t e2e -l ':q'
tmux_ send-keys -t e2e Enter
check "yaro ends with the editor" wait_for 10 screen_has 'yaro exited 0'

tally
