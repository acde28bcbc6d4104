#!/usr/bin/env bash
# The program's shell end to end: the setup dialog, a windowed run ended by
# Escape, Escape in the dialog (the "Windowed" command), and a run ended by
# "Reboot" before any window opens.
# Usage: shell_test.sh <build dir>   (DISPLAY must name a running X server)
set -u

BUILD="$(cd "${1:?build dir}" && pwd)"
# The program, the display, the scratch folder, stop_demo, fail, running,
# wait_for, find_window and the dialog's size.
. "$(dirname "$0")/demo_common.sh"

# The dialog: 185 by 118 dialog units, 6/4 pixels across and 13/8 down per unit.
# Centre of a button at (128, y) sized 50 by 14 units.
button_x() { echo $(((128 + 25) * 6 / 4)); }
button_y() { echo $((($1 + 7) * 13 / 8)); }
WINDOWED_ROW=82
REBOOT_ROW=97

# start <folder>: runs the program there and waits for its setup dialog.
start() {
    mkdir -p "$WORK/$1"
    cp -r "$BUILD/show/." "$WORK/$1/"  # the sample show: the program needs its scripts
    start_dialog "$WORK/$1"
}

# Escape through XTEST to the focused window, again until the program ends
# (a loaded machine may take long to end it).
escape_until_end() {
    local attempt
    for attempt in 1 2 3 4 5; do
        focus
        xdotool key Escape
        wait_for $((2 * attempt)) not_running && return 0
    done
}

section_lines() { # the lines between a section's two heading lines at the outer level
    awk -v h="--==[$2]==--" '$0 == h { n++; next } n == 1 { print }' "$1"
}

# ---- windowed run, ended by Escape ----
start windowed
click_button "$DIALOG" "$(button_x)" "$(button_y $WINDOWED_ROW)"
wait_until 30 find_window 640 480 || fail "windowed: no 640x480 window after \"Windowed\""
GLWIN="$FOUND"
wait_until 60 frames_after 0 2 || fail "windowed: no frames ran"
running "$PID" || fail "windowed: the program ended before Escape"
escape_until_end
finish 20
[ "$STATUS" -eq 0 ] || fail "windowed: exit status $STATUS"

LOG="$WORK/windowed/application.log"
[ -f "$LOG" ] || fail "windowed: no application.log"
for heading in "--==[VideoModes]==--" "--==[OpenGL]==--" "	--==[Buffers]==--" "	--==[Driver]==--" \
               "--==[Extensions]==--"; do
    grep -qxF -- "$heading" "$LOG" || fail "windowed: log has no line \"$heading\""
done
grep -q "^		Obtained    : color [0-9]* depth [0-9]* stencil [0-9]* accum [0-9]*$" "$LOG" \
    || fail "windowed: no obtained buffer bits in the log"
EXT_LINES="$(section_lines "$LOG" Extensions)"
EXT_COUNT="$(printf '%s\n' "$EXT_LINES" | grep -c .)"
EXT_GOOD="$(printf '%s\n' "$EXT_LINES" | grep -cE '^	[A-Za-z0-9_]+ *	(SUCCESS|FAILED)$')"
[ "$EXT_COUNT" -gt 0 ] && [ "$EXT_COUNT" -eq "$EXT_GOOD" ] \
    || fail "windowed: Extensions holds $EXT_COUNT lines, $EXT_GOOD of them name SUCCESS/FAILED"
[ "$EXT_COUNT" -eq 76 ] || fail "windowed: $EXT_COUNT extension lines, one per requested name expected"
# Shutdown destroys every render target exactly once, after the last frame.
shutdown_ran_once() {
    local made destroyed
    made="$(grep -c "Creating PBuffer" "$1")"
    destroyed="$(grep -cE "PBufferATI::destroy\(\) this=0x[0-9a-f]+ OK$" "$1")"
    [ "$made" -gt 0 ] && [ "$made" -eq "$destroyed" ]
}
shutdown_ran_once "$LOG" || fail "windowed: shutdown did not destroy each render target once"

# ---- Escape in the dialog is "Windowed" ----
start escape
GLWIN="$DIALOG"
focus
xdotool key Escape
wait_until 30 find_window 640 480 || fail "escape: no 640x480 window after Escape in the dialog"
GLWIN="$FOUND"
escape_until_end
finish 20
[ "$STATUS" -eq 0 ] || fail "escape: exit status $STATUS"
shutdown_ran_once "$WORK/escape/application.log" || fail "escape: shutdown did not run once"

# ---- "Reboot": no window, the program ends ----
start reboot
click_button "$DIALOG" "$(button_x)" "$(button_y $REBOOT_ROW)"
if wait_for 3 find_window 640 480; then
    fail "reboot: a window opened"
fi
finish 20
[ "$STATUS" -eq 0 ] || fail "reboot: exit status $STATUS"
LOG="$WORK/reboot/application.log"
grep -qxF -- "--==[VideoModes]==--" "$LOG" || fail "reboot: the dialog logged no modes"
if grep -qF -- "--==[OpenGL]==--" "$LOG"; then
    fail "reboot: a context was made"
fi
if grep -q "PBufferATI::destroy" "$LOG"; then
    fail "reboot: shutdown ran"
fi

echo "PASS"
