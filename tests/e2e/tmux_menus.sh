#!/usr/bin/env bash
# The spoken menus in a terminal (tmux): Ctrl+_ (what a terminal sends for
# Ctrl+/) opens the main menu over a shell in the terminal bridge, the voice
# menus change the speech rate, and the next utterance carries the new rate.
#
#   tests/e2e/tmux_menus.sh path/to/yaro
set -u
. "$(dirname "$0")/lib.sh"
require tmux bash

DRIVE=$WORK/c
TRANSCRIPT=$WORK/speech.txt
check "the shell's prompt is on the virtual screen" start_shell $DRIVE "$TRANSCRIPT"

said_before=$(wc -l <"$TRANSCRIPT")
said_since() { tail -n +$((said_before + 1)) "$TRANSCRIPT"; }
said_since_has() { said_since | grep -qE -- "$1"; }

tmux_ send-keys -t e2e C-_
check "Ctrl+_ draws the main menu's title" wait_for 10 screen_has 'YARO Main Menu 1.70'
check "and its items" screen_has 'Voice  Configfiles  Frames  Macro  Enhance  Search  Goto  Placemarkers'
check "and says so" wait_for 5 said_since_has '^[0-9.]* say "yaro main menu"'
check "at the speech's first rate" said_since_has 'say "yaro main menu".* rate E$'

# Voice, Global, Rate: the adjuster's scale; 5 and Enter set it.
tmux_ send-keys -t e2e v g r
check "the global rate adjuster shows its title" wait_for 10 screen_has 'Adjust Global Rate'
check "and its scale" screen_has '1  2  3  4  5  6  7  8  9  10  11  12  13  14  15'
tmux_ send-keys -t e2e 5 Enter
wait_for 5 screen_has 'YARO Global Echo Menu'

# Alt+X (Esc x in the fallback scheme) leaves every menu.
said_before=$(wc -l <"$TRANSCRIPT")
tmux_ send-keys -t e2e M-x
check "Alt+X closes the menu: the prompt is back" wait_for 10 bash -c "! tmux -L $SOCKET capture-pane -t e2e -p | grep -qF 'YARO Global Echo Menu'"
check "the leaving is said at the new rate" wait_for 5 said_since_has 'say "ex it ing".* rate C$'

said_before=$(wc -l <"$TRANSCRIPT")
tmux_ send-keys -t e2e KP0 KP8
check "the next line read carries the new rate too" wait_for 5 said_since_has 'say ".*yaro.*".* rate C$'

tmux_ send-keys -t e2e C-e C-u
tmux_ send-keys -t e2e -l 'exit 0'
tmux_ send-keys -t e2e Enter
check "yaro ends with the shell" wait_for 10 screen_has 'yaro exited 0'
tally
