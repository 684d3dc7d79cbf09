#!/usr/bin/env bash
# Menus of real full-screen programs in the terminal bridge, in tmux
# (dialog, whiptail, an mc panel): Down three times and Up once. The
# programs show the item chosen by its colours only (dialog parks its
# cursor on the button row, mc on its command line); after each key
# the first utterance after the key's own echo names the item landed on.
# Tab in a yes/no box names the button it focuses. With BRIDGE /N the
# cursor stays where dialog parks it.
#
#   tests/e2e/tmux_highlight.sh path/to/yaro
set -u
. "$(dirname "$0")/lib.sh"
require tmux dialog whiptail mc

# start NAME BRIDGE-LINE PROGRAM...
start() {
    local name=$1 bridge=$2
    shift 2
    DRIVE=$WORK/$name
    TRANSCRIPT=$WORK/$name.txt
    mkdir -p "$DRIVE"
    printf '@ECHO OFF\r\nYARO DECTLK /E/M/T\r\n%s\r\n' "$bridge" >"$DRIVE/AUTOEXEC.BAT"
    tmux_ new-session -d -s e2e -x 80 -y 26 \
        "$YARO --drive $DRIVE --synth transcript:$TRANSCRIPT --keys fallback -- $*; echo \"yaro exited \$?\"; sleep 60"
}
# press KEY: the key, then until speech has been quiet for a second.
press() {
    wait_for 20 quiet_for_a_second
    lines_before=$(wc -l <"$TRANSCRIPT")
    tmux_ send-keys -t e2e "$1"
    sleep 0.3
    wait_for 20 quiet_for_a_second
    wait_for 5 read_since_key
}
read_since_key() { [ -n "$(first_read)" ]; }
# menu_read NAME BRIDGE-LINE SHOWN PROGRAM...: Down x3 and Up, each item read.
menu_read() {
    local name=$1 bridge=$2 shown=$3
    shift 3
    start "$name" "$bridge" "$@"
    check "$name: the menu is on the virtual screen" wait_for 40 screen_has "$shown"
    wait_for 10 grep -q 'say "system ready' "$TRANSCRIPT"
    got=""
    for key in Down Down Down Up; do
        press "$key"
        got="$got[$(first_read)]"
    done
    tmux_ kill-session -t e2e
}

items=(1 apple 2 banana 3 cherry 4 damson 5 elder)
reads_items() { [[ "$got" == *banana*\]\[*cherry*\]\[*damson*\]\[*cherry* ]]; }

menu_read dialog BRIDGE apple dialog --menu Fruit 15 40 5 "${items[@]}"
check "dialog --menu: each key's first reading names the item landed on" reads_items
reads_items || echo "read: $got"

menu_read whiptail BRIDGE apple whiptail --menu Fruit 15 40 5 "${items[@]}"
check "whiptail --menu: each key's first reading names the item landed on" reads_items
reads_items || echo "read: $got"

# An mc panel: the bar starts on "..", above the files.
mkdir -p "$WORK/fruit"
for f in apple banana cherry damson elder; do : >"$WORK/fruit/$f"; done
mc_reads_items() { [[ "$got" == *apple*\]\[*banana*\]\[*cherry*\]\[*banana* ]]; }
menu_read mc BRIDGE apple env HOME=$WORK TERM=xterm mc --nosubshell "$WORK/fruit" "$WORK/fruit"
check "mc panel: each key's first reading names the file landed on" mc_reads_items
mc_reads_items || echo "read: $got"

# A yes/no box: Tab moves the focus between the buttons, which only their
# colours show. No reading follows a plain key: the first word the screen
# echo says after it is the focused button's, the button left unsaid,
# and say word there says the label.
first_word() {
    tail -n +$((lines_before + 1)) "$TRANSCRIPT" >"$WORK/since"
    utterances "$WORK/since" | grep -m1 '[A-Za-z]' | sed 's/^ *//; s/ *$//'
}
yesno_read() {
    local name=$1
    shift
    start "$name" BRIDGE "$@"
    check "$name --yesno: the box is on the virtual screen" wait_for 40 screen_has 'Eat the fruit?'
    wait_for 10 grep -q 'say "system ready' "$TRANSCRIPT"
    got=""
    for key in Tab Tab; do
        wait_for 20 quiet_for_a_second
        lines_before=$(wc -l <"$TRANSCRIPT")
        tmux_ send-keys -t e2e "$key"
        sleep 0.3
        wait_for 20 quiet_for_a_second
        got="$got[$(first_word)]"
    done
    press KP0
    lines_before=$(wc -l <"$TRANSCRIPT")
    tmux_ send-keys -t e2e KP5
    sleep 0.3
    wait_for 20 quiet_for_a_second
    got="$got[$(first_word)]"
    tmux_ kill-session -t e2e
}
names_buttons() { [[ "$got" == \[No*\]\[Yes*\]\[*Yes*\] ]]; }
yesno_read dialog dialog --yesno "'Eat the fruit?'" 8 40
check "dialog --yesno: Tab names the focused button first, say word its label" names_buttons
names_buttons || echo "read: $got"
yesno_read whiptail whiptail --yesno "'Eat the fruit?'" 8 40
check "whiptail --yesno: Tab names the focused button first, say word its label" names_buttons
names_buttons || echo "read: $got"

menu_read untracked "BRIDGE /N" apple dialog --menu Fruit 15 40 5 "${items[@]}"
names_no_item() { ! [[ "$got" == *banana*\]\[*cherry*\]\[*damson*\]\[*cherry* ]]; }
check "BRIDGE /N: dialog's items are not followed" names_no_item

tally
