#!/bin/sh
# The README's first two lines are the commands a newcomer types: the first
# sets up and starts yaro, the second runs every test, and CI runs that same
# second command.
set -eu
cd "$(dirname "$0")/.."

command_of() { sed -n "$1p" README.md | sed -e 's/^ *//' -e 's/ *#.*$//' -e 's/ *$//'; }
run=$(command_of 1)
test=$(command_of 2)

case "$run" in
    "scripts/setup && build/release/yaro") ;;
    *) echo "README line 1 is not the set-up and start command: $run"; exit 1 ;;
esac
grep -q 'yaro script examples/demo.scn' README.md || { echo "README does not show the demo"; exit 1; }
[ -f examples/demo.scn ] || { echo "examples/demo.scn is not there"; exit 1; }
[ -x "${test%% *}" ] || { echo "README line 2 is not a command here: $test"; exit 1; }
ci=$(grep -v '^#' .ci/run | grep -v '^set \|^cd \|^$' | tail -n 1)
[ "$ci" = "$test" ] || { echo ".ci/run runs \"$ci\", the README's test command is \"$test\""; exit 1; }
echo "README commands: $run / $test"
