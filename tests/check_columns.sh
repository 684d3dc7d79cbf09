#!/usr/bin/env bash
# scripts/check_columns in a repository of its own: a branch that touches a
# file with a line of 101 columns fails, naming the line, though the line is
# not the one it changed; a file the branch leaves alone is not checked.
set -u
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/scripts"
cp "$(dirname "$0")/../scripts/check_columns" "$work/scripts/"
cd "$work"
git init -q -b main .
git config user.email test@example.invalid
git config user.name test
long=$(printf 'x%.0s' $(seq 101))
printf 'int a;\n// %s\n' "${long:3}" >touched.cpp
printf '// %s\n' "${long:3}" >untouched.h
git add . && git commit -qm base
git checkout -q -b change
printf 'int b;\n' >>touched.cpp
git commit -qam change

failed=0
out=$(scripts/check_columns 2>&1) && { echo "not ok - a line of 101 columns passed"; failed=1; }
[ "$out" = "touched.cpp:2: 101 columns
1 line(s) over 100 columns in the files this change touches" ] ||
    { echo "not ok - the report: $out"; failed=1; }
sed -i '2d' touched.cpp
git commit -qam shorter
scripts/check_columns >/dev/null 2>&1 || { echo "not ok - 100 columns failed"; failed=1; }
[ "$failed" -eq 0 ] && echo "ok - check_columns"
exit "$failed"
