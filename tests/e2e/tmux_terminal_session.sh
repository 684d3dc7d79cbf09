#!/usr/bin/env bash
# A new drive's terminal session in tmux, speech to a transcript: twenty
# Downs in vim a tenth of a second apart are each read as the program
# answers them, not once after the screen has been quiet for the quiet
# delay; and a key typed after a flood ends what was still to be said of
# it. The same with the drive's AUTOEXEC.BAT line without /T reads only
# the last line.
#
#   tests/e2e/tmux_terminal_session.sh path/to/yaro
set -u
. "$(dirname "$0")/lib.sh"
require tmux vim seq

words=(amber basil cobalt dune ember fable garnet harbor indigo jasper kestrel lantern meadow
    nectar orchid pebble quartz raven saffron thistle umber velvet willow yarrow zephyr)
for ((n = 0; n < 60; n++)); do
    echo "${words[$((n % 25))]} ${words[$(((n / 25 + 7) % 25))]} ${words[$(((n * 7 + 3) % 25))]}"
done >"$WORK/words.txt"

mark() { lines_before=$(wc -l <"$TRANSCRIPT"); }
since_mark() { tail -n +$((lines_before + 1)) "$TRANSCRIPT" >"$WORK/since"; }
said_since_mark() { since_mark; utterances "$WORK/since" | sed 's/^ *//; s/ *$//'; }
# The readings since the mark: the utterances that follow a silence (screen
# echo's words come without one).
read_since_mark() {
    since_mark
    awk '$2 == "silence" { after = 1; next } after { print; after = 0 }' "$WORK/since" >"$WORK/read"
    utterances "$WORK/read" | sed 's/^ *//; s/ *$//'
}

# How many of the file's lines 2 to 21 were read since the mark, each after
# the one before.
lines_read_in_order() {
    local next=2 line
    while read -r line; do
        [ "$next" -le 21 ] && [ "$line" = "$(sed -n "${next}p" "$WORK/words.txt")" ] && next=$((next + 1))
    done < <(read_since_mark)
    echo $((next - 2))
}
twenty_downs() {
    AUTOEXEC=$2 start_program "$1" vim -u NONE -i NONE -n -N "$WORK/words.txt"
    wait_for 20 screen_has "$(sed -n 2p "$WORK/words.txt")"
    wait_for 30 quiet_for 1
    mark
    for ((i = 0; i < 20; i++)); do
        tmux_ send-keys -t e2e Down
        sleep 0.1
    done
    wait_for 20 screen_matches '^ *21,1 '
    wait_for 20 quiet_for 1
    heard=$(lines_read_in_order)
    last=$(read_since_mark | tail -n 1)
    tmux_ send-keys -t e2e Escape
    sleep 0.3
    tmux_ send-keys -t e2e -l ':q'
    tmux_ send-keys -t e2e Enter
    wait_for 10 screen_has 'yaro exited 0'
    tmux_ kill-session -t e2e
}

twenty_downs session ""
check "a new drive's AUTOEXEC.BAT starts a terminal session" grep -q '^YARO DECTLK /E/M/T' "$DRIVE/AUTOEXEC.BAT"
check "vim, twenty Downs 0.1 s apart: most lines read as vim answers, in order ($heard of 20)" \
    [ "$heard" -ge 15 ]
check "and the last line read is line 21" [ "$last" = "$(sed -n 21p "$WORK/words.txt")" ]

twenty_downs emulation "YARO DECTLK /E/M"
check "without /T only the line landed on last is read ($heard of 20)" [ "$heard" -le 2 ]

# --- a flood, then a key -----------------------------------------------------
start_program flood bash --norc --noprofile
wait_for 20 screen_has 'yaro$'
wait_for 30 quiet_for 1
tmux_ send-keys -t e2e -l 'seq 200000'
tmux_ send-keys -t e2e Enter
wait_for 60 screen_matches '^200000$'
wait_for 20 screen_matches '^yaro\$ $'
sleep 0.2
tmux_ send-keys -t e2e -l x
sleep 1
mark
sleep 2
check "a key after a flood: nothing more of the flood heard from a second after it" \
    test -z "$(said_since_mark | grep '[0-9]')"
said_since_mark | grep '[0-9]' | head -3
tmux_ send-keys -t e2e C-u
tmux_ send-keys -t e2e -l 'exit 0'
tmux_ send-keys -t e2e Enter
check "yaro ends with the shell" wait_for 10 screen_has 'yaro exited 0'
tally
