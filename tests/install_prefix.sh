#!/usr/bin/env bash
# cmake --install BUILD --prefix DIR: DIR/bin/yaro runs, and DIR's manual
# page yaro.1 has its sections and every option yaro --help names.
#
#   tests/install_prefix.sh BUILD_DIR path/to/yaro
set -u
BUILD=$1
YARO=$2
PREFIX=$(mktemp -d)
trap 'rm -rf "$PREFIX"' EXIT
failed=0
fail() { echo "not ok - $*"; failed=1; }

cmake --install "$BUILD" --prefix "$PREFIX" >/dev/null || fail "cmake --install failed"
[ -x "$PREFIX/bin/yaro" ] || fail "no DIR/bin/yaro"
"$PREFIX/bin/yaro" --version | grep -q '^yaro [0-9]' || fail "the installed yaro does not run"
page=$(find "$PREFIX" -path '*/man1/yaro.1' | head -1)
[ -n "$page" ] || fail "no manual page yaro.1 under DIR"
text=$(MANWIDTH=80 man -l "$page" 2>/dev/null)
# A section for each task of the user's, then the reference.
for section in NAME SYNOPSIS 'STARTING AND QUITTING' 'STOPPING SPEECH' 'READING THE SCREEN' \
    "EDITING AND THE TERMINAL'S KEYS" 'THE MENUS' SEARCH FRAMES 'THE MONITOR' MACROS PLACEMARKERS \
    'COPY AND SCROLLBACK' 'SETTINGS THAT LAST' 'WHEN SPEECH GOES WRONG' OPTIONS KEYS FILES \
    'EXIT STATUS'; do
    grep -q "^$section" <<<"$text" || fail "the manual page has no $section section"
done
for option in $("$YARO" --help | grep -oE -- '--[a-z][a-z-]+' | sort -u) \
    $("$YARO" script --bad 2>&1 | grep -oE -- '--[a-z][a-z-]+' | sort -u); do
    [ "$option" = --bad ] && continue
    grep -qF -- "$option" <<<"$text" || fail "the manual page does not name $option"
done
for sink in espeak speechd serial: transcript: captions; do
    grep -qF -- "$sink" <<<"$text" || fail "the manual page does not name the sink $sink"
done
for key in 'Ctrl+Alt+End' 'keypad 0' 'YARO+keypad 8'; do
    grep -qF -- "$key" <<<"$text" || fail "the manual page's keys do not have $key"
done
[ "$failed" -eq 0 ] && echo "ok - installed with its manual page"
exit "$failed"
