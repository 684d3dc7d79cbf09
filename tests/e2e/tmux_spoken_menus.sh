#!/usr/bin/env bash
# Spoken menus in a terminal session (tmux, the fallback keys, speech to a
# transcript): a new drive's AUTOEXEC.BAT starts the screen reader with
# them, so moving along the main menu says each item and its help line,
# entering the Voice menu says its title and first item, the rate adjuster
# says each value and a saved configuration is confirmed. A drive whose
# AUTOEXEC.BAT asks only for /E keeps the menus as quiet as on a PC.
#
#   tests/e2e/tmux_spoken_menus.sh path/to/yaro
set -u
. "$(dirname "$0")/lib.sh"
require tmux bash

# start_yaro DRIVE TRANSCRIPT: yaro on the drive, a shell in the bridge.
start_yaro() { start_shell "$1" "$2"; }
quit_yaro() {
    tmux_ send-keys -t e2e C-e C-u
    tmux_ send-keys -t e2e -l 'exit 0'
    tmux_ send-keys -t e2e Enter
    wait_for 10 screen_has 'yaro exited 0'
}

# said_next TEXT...: the utterances after the mark are these, in order
# (the keys' own echoes left out), each within five seconds.
mark() { said_before=$(utterances "$TRANSCRIPT" | wc -l); }
said_since() { utterances "$TRANSCRIPT" | tail -n +$((said_before + 1)); }
said_in_order() {
    local expected
    expected=$(printf '%s\n' "$@")
    [ "$(said_since | grep -vxE '[a-z]|escape' | head -n $#)" = "$expected" ]
}
says() { wait_for 5 said_in_order "$@"; }
said_exactly() { [ "$(said_since | grep -vxE '[a-z]|escape')" = "$(printf '%s\n' "$@")" ]; }
# said_last TEXT...: the last utterances since the mark are these. A wait
# for them lets what a step says come in whole before the next mark.
said_last() { [ "$(said_since | tail -n $#)" = "$(printf '%s\n' "$@")" ]; }
settles_on() { wait_for 5 said_last "$@"; }

DRIVE=$WORK/c
TRANSCRIPT=$WORK/speech.txt
check "yaro starts on a new drive" start_yaro "$DRIVE" "$TRANSCRIPT"
check "whose AUTOEXEC.BAT asks for spoken menus" grep -q '^YARO DECTLK /E/M' "$DRIVE/AUTOEXEC.BAT"

mark
tmux_ send-keys -t e2e C-_
check "the main menu says its name, its first item and the item's help" \
    says "yaro main menu" "Voice" "Adjust all voice parameters"
mark
tmux_ send-keys -t e2e Right
check "Right says the next item and its help" \
    says "Configfiles" "Load from disk or save to disk a configuration file"
mark
tmux_ send-keys -t e2e Right
check "and the next" says "Frames" "Speak,  activate,  quiet,  or revise a frame"
mark
# Two keys at once: the second may cut the first short.
tmux_ send-keys -t e2e Left Left
settles_on "Voice" "Adjust all voice parameters"
mark
tmux_ send-keys -t e2e v
check "entering the Voice menu says its title and first item" \
    says "YARO Voice Menu" "Global" "Adjust speech parameters for keyboard,  screen,  and speech pad"
mark
tmux_ send-keys -t e2e g
settles_on "YARO Global Echo Menu" "Echo" "Enable or disable both keyboard and screen echoing"
mark
tmux_ send-keys -t e2e r
check "the rate adjuster says its title and the rate" says "Adjust Global Rate" "1"
mark
tmux_ send-keys -t e2e Right
check "Right says the next rate" says "2"
mark
tmux_ send-keys -t e2e Right
check "and the next" says "3"
mark
tmux_ send-keys -t e2e 9
settles_on "9"
mark
tmux_ send-keys -t e2e Enter
check "9 and Enter says the rate set" says "9" "YARO Global Echo Menu" "Rate"
new_rate() { grep 'say "YARO Global Echo Menu"' "$TRANSCRIPT" | tail -n 1 | grep -qv 'rate E$'; }
check "at the new rate, no longer the first" new_rate

# The menus drawn below stay on the screen: what is said tells when
# each Escape has been taken.
mark
tmux_ send-keys -t e2e Escape
settles_on "YARO Voice Menu" "Global" "Adjust speech parameters for keyboard,  screen,  and speech pad"
mark
tmux_ send-keys -t e2e Escape
settles_on "Voice" "Adjust all voice parameters"
mark
tmux_ send-keys -t e2e c
check "the Configuration menu says its title and first item" \
    says "YARO Configuration Menu" "Load" "Load configuration from a disk file"
mark
tmux_ send-keys -t e2e s
check "Save says its prompt" says "enter file name to be saved: "
mark
tmux_ send-keys -t e2e -l 'MINE'
settles_on "E"
mark
tmux_ send-keys -t e2e Enter
check "the configuration is saved on drive C:" \
    wait_for 10 bash -c "[ \"\$(stat -c %s $DRIVE/MINE.YCF 2>/dev/null)\" = 5142 ]"
check "and the save is confirmed" says "saved" "Save"
tmux_ send-keys -t e2e M-x
wait_for 10 bash -c "! tmux -L $SOCKET capture-pane -t e2e -p | grep -qF 'YARO Configuration Menu'"
check "yaro ends with the shell" quit_yaro

# A drive made before spoken menus: its AUTOEXEC.BAT asks only for /E.
OLD=$WORK/old
mkdir -p "$OLD"
printf '@ECHO OFF\r\nYARO DECTLK /E\r\nBRIDGE\r\n' >"$OLD/AUTOEXEC.BAT"
TRANSCRIPT=$WORK/old.txt
check "yaro starts on a drive without /M" start_yaro "$OLD" "$TRANSCRIPT"
mark
tmux_ send-keys -t e2e C-_
wait_for 10 screen_has 'YARO Main Menu 1.70'
wait_for 5 said_in_order "yaro main menu"
tmux_ send-keys -t e2e Right
check "Right says only the hot letter" wait_for 5 said_in_order "yaro main menu" "C"
tmux_ send-keys -t e2e v
wait_for 5 screen_has 'YARO Voice Menu'
settles_on "v"
check "entering the Voice menu says nothing of it" quiet_for 1
check "nothing of Voice at all" said_exactly "yaro main menu" "C"
tmux_ send-keys -t e2e M-x
wait_for 10 bash -c "! tmux -L $SOCKET capture-pane -t e2e -p | grep -qF 'YARO Voice Menu'"
check "yaro ends with the shell" quit_yaro
tally
