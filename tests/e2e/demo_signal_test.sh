#!/usr/bin/env bash
# Stopping the program from its terminal while the setup dialog is up:
# SIGTERM and SIGINT (Ctrl+C) end it with status 0, without a show window.
# Usage: demo_signal_test.sh <build dir>   (DISPLAY must name a running X server)
set -u
BUILD="$(cd "${1:?build dir}" && pwd)"
. "$(dirname "$0")/demo_common.sh"

for signal in TERM INT; do
    mkdir -p "$WORK/$signal"
    printf 'Title "Signal %s"\n' "$signal" >"$WORK/$signal/setup.ini"
    # A background job starts with SIGINT ignored; a terminal's program does not.
    start_dialog "$WORK/$signal" env --default-signal=INT
    kill -s "$signal" "$PID"
    finish 10
    [ "$STATUS" -eq 0 ] || fail "$signal: exit status $STATUS"
    if grep -q "initiate demo system" "$RUNDIR/application.log" 2>/dev/null; then
        fail "$signal: the show started after the signal"
    fi
done
echo "PASS"
