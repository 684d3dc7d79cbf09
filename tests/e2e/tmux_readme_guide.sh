#!/usr/bin/env bash
# The README's first session, walked step by step in tmux (the fallback
# keys, speech to a transcript, a new drive): each step's words are looked
# for in the README, its keys are pressed, and what the README says is
# heard (or seen) is checked. A step the README no longer has fails here.
#
#   tests/e2e/tmux_readme_guide.sh path/to/yaro
set -u
YARO=$(realpath "$1")
[ -x "$YARO" ] || { echo "no yaro at $1"; exit 1; }
. "$(dirname "$0")/lib.sh"
require tmux bash
README=$(dirname "$0")/../../README.md

# The guide's text as one line, so that a step's words may span its lines.
GUIDE=$(sed -n '/^## A first session, step by step/,/^## /p' "$README" | tr -s ' \n' '  ')
guide_says() { grep -qF -- "$1" <<<"$GUIDE"; }
step() { check "README: $1" guide_says "$1"; }

TRANSCRIPT=$WORK/speech.txt
said_before=0
mark() { said_before=$(utterances "$TRANSCRIPT" | wc -l); }
# What was said since the mark, blanks at the ends trimmed.
said_since() { utterances "$TRANSCRIPT" | tail -n +$((said_before + 1)) | sed 's/^ *//; s/ *$//'; }
# Each text is said, in this order, among what was said since the mark (the
# keys' own echoes may come between).
said_in_order() {
    local line found
    found=0
    local -a want=("$@")
    while read -r line; do
        [ "$found" -lt ${#want[@]} ] && [ "$line" = "${want[$found]}" ] && found=$((found + 1))
    done < <(said_since)
    [ "$found" -eq ${#want[@]} ]
}
hears() { wait_for 8 said_in_order "$@"; }
# The words are said in this order, in one utterance or in several.
said_words() { said_since | tr '\n' ' ' | tr -s ' ' | grep -qF -- "$1"; }
settle() { wait_for 10 quiet_for 0.5; }
keys() {
    mark
    tmux_ send-keys -t e2e "$@"
}

# 1. Start.
step 'Run `build/release/yaro`'
step 'You hear "system ready", then your shell'"'"'s prompt.'
tmux_ new-session -d -s e2e -x 80 -y 26 \
    "env PS1='yaro\$ ' $YARO --drive $WORK/c --synth transcript:$TRANSCRIPT --keys fallback -- bash --norc --noprofile; echo \"yaro exited \$?\"; sleep 60"
check "1: the prompt is on the screen" wait_for 20 screen_has 'yaro$'
check "1: system ready is heard" wait_for 10 grep -q 'say "system ready' "$TRANSCRIPT"
check "1: the caption line says how to end yaro" \
    bash -c "tmux -L $SOCKET capture-pane -t e2e -p | sed -n 26p | grep -q 'ends yaro'"
settle

# 2. Type.
step 'Type `echo hello world` and Enter. Each letter is said as you type it'
mark
tmux_ send-keys -t e2e -l 'echo hello world'
check "2: each letter is said" wait_for 5 bash -c "[ \$(tail -n 40 '$TRANSCRIPT' | grep -c 'say \"[a-z]\"') -ge 14 ]"
settle
keys Enter
check "2: the answer is said as it appears" wait_for 8 said_words "hello world"
settle

# 3. Read the screen.
step 'Press keypad minus: "yaro cursor".'
keys KP-
check '3: "yaro cursor"' hears "yaro cursor"
settle
step 'Keypad 8 reads the line above, keypad 2 the line below'
keys KP8
check "3: keypad 8 reads the line above" hears 'yaro$  echo hello world'
settle
keys KP2
check "3: keypad 2 reads the line below" hears "hello world"
settle
step 'keypad 4 and keypad 6 say the character before and after; keypad 5 says the character again.'
keys KP6
check "3: keypad 6 says the next character" hears "e"
settle
keys KP6
check "3: and the next" hears "l"
settle
keys KP4
check "3: keypad 4 the one before" hears "e"
settle
keys KP5
check "3: keypad 5 says it again" hears "e"
settle

# 4. Words and lines.
step 'Keypad 0, then keypad 5 says the word; keypad 0, then keypad 8 says the whole line.'
keys KP0
check "4: keypad 0 shows YARO on the caption line" \
    wait_for 5 bash -c "tmux -L $SOCKET capture-pane -t e2e -p | sed -n 26p | grep -q 'YARO *$'"
tmux_ send-keys -t e2e KP5
check "4: keypad 0, then keypad 5 says the word" hears "hello"
settle
keys KP0 KP8
check "4: keypad 0, then keypad 8 says the line" hears "hello world"
settle

# 5. Where am I.
step 'Keypad period says where the cursor is: "row 2 column 2".'
keys KP.
check '5: keypad period says "row 2 column 2"' hears "row 2 column 2"
settle

# 6. Back to the program's cursor.
step 'Press keypad plus: "p c cursor".'
keys KP+
check '6: "p c cursor"' hears "p c cursor"
settle
step 'keypad 8 and keypad 2 are then the program'"'"'s Up and Down (in bash, its history)'
keys KP8
check "6: keypad 8 recalls bash's last command" wait_for 5 screen_matches '^yaro\$ echo hello world$'
settle

# 7. Stop speech.
step 'Keypad star silences what is being said at once; the next key you press speaks again.'
keys KP0 KP8
wait_for 5 grep -q '^[0-9.]* say ' <(tail -n 1 "$TRANSCRIPT")
tmux_ send-keys -t e2e KP*
check "7: keypad star silences" wait_for 5 bash -c "tail -n 2 '$TRANSCRIPT' | grep -q silence"
settle
keys KP5
check "7: the next key speaks again" wait_for 5 bash -c "tail -n 3 '$TRANSCRIPT' | grep -q 'say '"
settle

# 8. Edit: the line recalled in step 6 is on the prompt.
step 'The terminal'"'"'s Delete, Insert, Home, End, Page Up and Page Down are your program'"'"'s'
keys Home
settle
tmux_ send-keys -t e2e -l '#'
check "8: Home went to the line's start" wait_for 5 screen_matches '^yaro\$ #echo hello world$'
settle
keys Left
settle
keys DC
check "8: Delete deleted the character under the cursor" wait_for 5 screen_matches '^yaro\$ echo hello world$'
step 'Delete also says the character that comes under the cursor.'
check "8: and says the character now there" hears "e"
settle
keys End
settle
tmux_ send-keys -t e2e -l '!'
check "8: End went to the line's end" wait_for 5 screen_matches '^yaro\$ echo hello world!$'
settle
tmux_ send-keys -t e2e C-u
settle

# 9. The menus.
step 'Ctrl+/ opens the menus in the top four rows of the screen: "yaro main menu", "Voice", "Adjust all voice parameters".'
keys C-_
check "9: Ctrl+/ opens the menus and says so" hears "yaro main menu" "Voice" "Adjust all voice parameters"
check "9: in the top four rows" screen_has 'YARO Main Menu 1.70'
settle
step 'Right and Left move along the items, each said with its help line ("Configfiles", "Load from disk or save to disk a configuration file").'
keys Right
check "9: Right says the next item and its help" \
    hears "Configfiles" "Load from disk or save to disk a configuration file"
settle
keys Left
check "9: Left goes back" hears "Voice" "Adjust all voice parameters"
settle
step "An item's capital letter takes it at once (V for Voice)"
keys v
check "9: V takes Voice" hears "YARO Voice Menu" "Global"
settle
step 'Esc, Up or X goes back a level, and Alt+X leaves all the menus: "ex it ing".'
keys Escape
check "9: Esc goes back a level" hears "YARO Main Menu" "Voice"
settle
keys M-x
check "9: Alt+X leaves all the menus" hears "ex it ing"
check "9: the box is gone" wait_for 5 screen_lacks 'YARO Main Menu'
settle

# 10. Search.
step 'Ctrl+/, then S: "Find:". Type `world` and Enter; at "Options" press Enter again.'
step 'The YARO cursor goes to the word found, and the word is said: "world".'
tmux_ send-keys -t e2e C-_
wait_for 5 screen_has 'YARO Main Menu'
settle
keys s
check '10: S says "Find:"' hears "Find:"
settle
tmux_ send-keys -t e2e -l 'world'
settle
keys Enter
check '10: then "Options"' wait_for 8 bash -c "tail -n 6 '$TRANSCRIPT' | grep -q 'say \"Options:'"
settle
keys Enter
check '10: the word found is said' hears "world"
settle

# 11. Mark a place.
step 'Ctrl+/, then P, then any key to name the place, say Alt+M: "alt M", "marked".'
tmux_ send-keys -t e2e C-_
wait_for 5 screen_has 'YARO Main Menu'
settle
tmux_ send-keys -t e2e p
settle
keys M-m
check '11: Alt+M says "alt M", "marked"' hears "alt M" "marked"
settle
keys KP8
settle
step 'Later Ctrl+/, then G (Goto), then Alt+M takes the YARO cursor back there and says the word.'
tmux_ send-keys -t e2e C-_
wait_for 5 screen_has 'YARO Main Menu'
settle
tmux_ send-keys -t e2e g
settle
keys M-m
check "11: Goto, Alt+M says the word at the place" hears "world"
settle

# 12. Copy.
step 'Ctrl+F12 copies the line under the cursor to your terminal'"'"'s clipboard: "copied".'
keys C-F12
check '12: Ctrl+F12 says "copied"' hears "copied"
settle

# 13. Keep your settings.
step 'Ctrl+/, then C (Configfiles), S (Save), type `YARO` and Enter: "saved".'
tmux_ send-keys -t e2e C-_
wait_for 5 screen_has 'YARO Main Menu'
settle
tmux_ send-keys -t e2e c
settle
tmux_ send-keys -t e2e s
settle
tmux_ send-keys -t e2e -l 'YARO'
settle
keys Enter
check '13: "saved"' hears "saved"
check "13: as YARO.YCF on drive C:" wait_for 5 test -s "$WORK/c/YARO.YCF"
tmux_ send-keys -t e2e M-x
wait_for 5 screen_lacks 'YARO Configuration Menu'
settle

# 14. Quit.
step 'Keypad slash, then Q: "quitting yaro", and yaro ends.'
keys KP/
settle
tmux_ send-keys -t e2e q
check '14: keypad slash, then Q ends yaro' wait_for 10 screen_has 'yaro exited 0'
check '14: saying "quitting yaro"' bash -c "tail -n 1 '$TRANSCRIPT' | grep -q 'say \"quitting yaro\"'"
tally
