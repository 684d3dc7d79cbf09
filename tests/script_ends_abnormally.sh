#!/usr/bin/env bash
# yaro script ended from outside in the middle of a scenario (a signal that
# ends it, or one of a crash) leaves no temporary drive behind.
#
#   tests/script_ends_abnormally.sh path/to/yaro
set -u
YARO=$1
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
failed=0
{
    echo 'file SUB\DEEPER\NOTE.TXT "a file in a directory in a directory"'
    for ((i = 0; i < 200; i++)); do echo 'wait 5460'; done
} >"$WORK/long.scn"
# (SIGINT and SIGQUIT are not tried: a job in the background starts with
# them ignored.)
for sig in TERM HUP SEGV BUS ABRT; do
    mkdir "$WORK/tmp"
    TMPDIR=$WORK/tmp "$YARO" script --quiet "$WORK/long.scn" >/dev/null 2>&1 &
    pid=$!
    for ((i = 0; i < 100; i++)); do
        [ -n "$(ls "$WORK/tmp")" ] && break
        sleep 0.05
    done
    sleep 0.2
    made=$(ls "$WORK/tmp")
    kill -"$sig" "$pid"
    wait "$pid"
    status=$?
    left=$(ls "$WORK/tmp")
    if [ -z "$made" ] || [ -n "$left" ] || [ "$status" -lt 128 ]; then
        echo "not ok - SIG$sig (drive made: '$made', left: '$left', status $status)"
        failed=1
    else
        echo "ok - SIG$sig ends yaro script (status $status) and its drive is gone"
    fi
    rm -rf "$WORK/tmp"
done
exit $failed
