#!/usr/bin/env bash
# Settings that last between runs of yaro (tmux): the speech rate changed
# in the menus and saved from the Configuration menu as YARO is YARO.YCF on
# the user's drive C:, and the next yaro on that drive starts with it.
#
#   tests/e2e/tmux_settings.sh path/to/yaro
set -u
. "$(dirname "$0")/lib.sh"
require tmux bash

DRIVE=$WORK/c

# start_yaro TRANSCRIPT: yaro on the drive, a shell in the bridge.
# An earlier session is kept under another name: killing the server's only
# session would end the server under the next new-session.
start_yaro() { start_shell "$DRIVE" "$1"; }
quit_yaro() {
    tmux_ send-keys -t e2e C-e C-u
    tmux_ send-keys -t e2e -l 'exit 0'
    tmux_ send-keys -t e2e Enter
    wait_for 10 screen_has 'yaro exited 0'
}

FIRST=$WORK/first.txt
check "yaro starts on a new drive" start_yaro "$FIRST"
check "at the first rate" grep -qE 'say "system ready ".* rate E$' "$FIRST"

# Voice, Global, Rate 5; back to the main menu; Configfiles, Save, YARO.
tmux_ send-keys -t e2e C-_
wait_for 10 screen_has 'YARO Main Menu 1.70'
tmux_ send-keys -t e2e v g r
wait_for 10 screen_has 'Adjust Global Rate'
tmux_ send-keys -t e2e 5 Enter
wait_for 5 screen_has 'YARO Global Echo Menu'
tmux_ send-keys -t e2e Escape
wait_for 5 screen_has 'YARO Voice Menu'
tmux_ send-keys -t e2e Escape
wait_for 5 screen_has 'Voice  Configfiles'
tmux_ send-keys -t e2e c
check "the Configuration menu opens" wait_for 10 screen_has 'YARO Configuration Menu'
tmux_ send-keys -t e2e s
check "it asks for the name" wait_for 5 screen_has 'enter file name to be saved:'
tmux_ send-keys -t e2e -l 'YARO'
tmux_ send-keys -t e2e Enter
check "the configuration is saved as YARO.YCF on drive C:" \
    wait_for 10 bash -c "[ \"\$(stat -c %s $DRIVE/YARO.YCF 2>/dev/null)\" = 5142 ]"
wait_for 5 screen_has 'Load   Save'
tmux_ send-keys -t e2e M-x
wait_for 10 bash -c "! tmux -L $SOCKET capture-pane -t e2e -p | grep -qF 'YARO Configuration Menu'"
check "yaro ends with the shell" quit_yaro

SECOND=$WORK/second.txt
check "yaro starts again on the same drive" start_yaro "$SECOND"
check "and greets at the saved rate" grep -qE 'say "system ready ".* rate C$' "$SECOND"
said_before=$(wc -l <"$SECOND")
tmux_ send-keys -t e2e KP0 KP8
check "the next line read carries it too" \
    wait_for 5 bash -c "tail -n +$((said_before + 1)) $SECOND | grep -qE 'say \".*yaro.*\".* rate C$'"
check "yaro ends with the shell again" quit_yaro
tally
