#!/usr/bin/env bash
# Stopping the program from its terminal while the setup dialog is up:
# SIGTERM and SIGINT (Ctrl+C) end it with status 0, without a show window.
# Usage: demo_signal_test.sh <build dir>   (DISPLAY must name a running X server)
set -u
BUILD="$(cd "${1:?build dir}" && pwd)"
. "$(dirname "$0")/demo_common.sh"

for signal in TERM INT; do
    RUNDIR="$WORK/$signal"
    mkdir -p "$RUNDIR"
    printf 'Title "Signal %s"\n' "$signal" >"$RUNDIR/setup.ini"
    # A background job starts with SIGINT ignored; a terminal's program does not.
    (cd "$RUNDIR" && exec env --default-signal=INT "$DEMO" >"$RUNDIR/stdout" 2>"$RUNDIR/stderr") &
    PID=$!
    wait_for 20 find_window "$DIALOG_W" "$DIALOG_H" || fail "$signal: no setup dialog"
    sleep 0.5
    kill -s "$signal" "$PID"
    finish 10
    [ "$STATUS" -eq 0 ] || fail "$signal: exit status $STATUS"
    if grep -q "initiate demo system" "$RUNDIR/application.log" 2>/dev/null; then
        fail "$signal: the show started after the signal"
    fi
done
echo "PASS"
