#!/bin/sh
# The README's first two command lines (its first indented lines, under
# the title) are the commands a newcomer types: the first sets up and
# starts yaro, the second runs every test, and CI runs that same second
# command.
set -eu
cd "$(dirname "$0")/.."

[ "$(sed -n 1p README.md)" = "# YARO" ] || { echo "README does not begin with its title"; exit 1; }
command_of() { grep '^    ' README.md | sed -n "$1p" | sed -e 's/^ *//' -e 's/ *#.*$//' -e 's/ *$//'; }
run=$(command_of 1)
test=$(command_of 2)
# Nothing but the title and blank lines comes before them.
first_command_line=$(grep -n '^    ' README.md | head -n 1 | cut -d: -f1)
if sed -n "2,$((first_command_line - 1))p" README.md | grep -q '[^ ]'; then
    echo "README has text between its title and its first command"; exit 1
fi

case "$run" in
    "scripts/setup && build/release/yaro") ;;
    *) echo "README's first command is not the set-up and start command: $run"; exit 1 ;;
esac
grep -q 'yaro script examples/demo.scn' README.md || { echo "README does not show the demo"; exit 1; }
[ -f examples/demo.scn ] || { echo "examples/demo.scn is not there"; exit 1; }
[ -x "${test%% *}" ] || { echo "README's second command is not a command here: $test"; exit 1; }
ci=$(grep -v '^#' .ci/run | grep -v '^set \|^cd \|^$' | tail -n 1)
[ "$ci" = "$test" ] || { echo ".ci/run runs \"$ci\", the README's test command is \"$test\""; exit 1; }
echo "README commands: $run / $test"
