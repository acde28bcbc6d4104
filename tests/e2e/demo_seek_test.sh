#!/usr/bin/env bash
# Seeking hard and early, end to end: the sample show started again and
# again, each run holding seek keys (Left or Right, with or without Shift)
# from the moment "Windowed" is clicked, through the loading screen and the
# first frames, then pressing them at random for a few seconds of frames,
# and ending it with Escape. Every run ends with status 0, no sanitizer
# report and no message box.
# Usage: demo_seek_test.sh <build dir>   (DISPLAY must name a running X server)
#   SEEK_RUNS (default 3) runs of SEEK_SECONDS (default 3) seconds each,
#   seeded by SEEK_SEED (default 1). The long form, in the sanitizer build:
#   SEEK_RUNS=200 tests/e2e/demo_seek_test.sh build-asan
set -u
BUILD="$(cd "${1:?build dir}" && pwd)"
. "$(dirname "$0")/demo_common.sh"

RUNS="${SEEK_RUNS:-3}"
SECONDS_PER_RUN="${SEEK_SECONDS:-3}"
RANDOM="${SEEK_SEED:-1}"
[ -f "$BUILD/show/setup.ini" ] || { echo "SKIP: no sample show in $BUILD/show"; exit 0; }
SHOW="$WORK/show"
cp -r "$BUILD/show" "$SHOW" || fail "cannot copy the show"

# The seek keys: both directions, with and without Shift.
SEEKS=("Left" "Right" "Shift_L Left" "Shift_L Right")
random_seek() { echo "${SEEKS[RANDOM % ${#SEEKS[@]}]}"; }

# release_keys: every seek key up again.
release_keys() { xdotool keyup Left Right Shift_L 2>/dev/null; }

for run in $(seq "$RUNS"); do
    rm -f "$SHOW/application.log"
    start_dialog "$SHOW"
    # Held from before the window opens, through loading and the first frames.
    early="$(random_seek)"
    click_button "$DIALOG" "$WINDOWED_X" "$WINDOWED_Y"
    xdotool keydown $early
    wait_window
    xdotool keydown $early
    wait_until 60 frames_after 0 1
    release_keys
    # Then random seeks over a few seconds of frames, until the show ends or the time is up.
    end=$((SECONDS + SECONDS_PER_RUN))
    while running "$PID" && ((SECONDS < end)); do
        hold "0.$((RANDOM % 5))" $(random_seek)
    done
    release_keys
    if running "$PID"; then
        focus
        xdotool key Escape
        wait_until 20 not_running || { xdotool key Escape; }
    fi
    finish 20
    [ "$STATUS" -eq 0 ] || fail "run $run (early $early): exit status $STATUS $(grep -m3 -E "ERROR: |runtime error|SUMMARY" "$RUNDIR/stderr")"
    if grep -qE "ERROR: |runtime error|MESSAGEBOX" "$RUNDIR/stderr"; then
        fail "run $run (early $early): $(grep -m3 -E "ERROR: |runtime error|MESSAGEBOX" "$RUNDIR/stderr")"
    fi
    echo "run $run: early $early, $(frames) frames, ended at show time $(show_time) s"
done
echo "PASS"
