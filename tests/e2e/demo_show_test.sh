#!/usr/bin/env bash
# The demo end to end on a small show made here: the loading screen (fed
# line by line through a pipe, so that it can be photographed half done),
# the first frames at known show times, Right and Left seeking, the '1'/'2'
# overlay, and the program ending by itself after the last effect.
# Usage: demo_show_test.sh <build dir>   (DISPLAY must name a running X server)
set -u
BUILD="$(cd "${1:?build dir}" && pwd)"
. "$(dirname "$0")/demo_common.sh"

SHOW="$WORK/show"
mkdir -p "$SHOW/data/shader" "$SHOW/data/effect" "$SHOW/data/art" "$SHOW/data/fnt"
printf 'Title "Fixture show"\nCredits "Made by\\nthe test"\n' >"$SHOW/setup.ini"
convert -size 640x480 xc:"rgb(200,200,200)" -quality 100 "$SHOW/data/art/demo_loading.jpg" || fail "no loading picture"
convert -size 512x512 xc:white "PNG32:$SHOW/data/fnt/overlay_font.png" || fail "no font picture"
cat >"$SHOW/data/shader/demo.shader" <<'SHADER'
Image {
	Type 2D
	Format RGBA
	Name "overlay_font.png"
	Alias "7zo_viruzev-font"
}
SHADER
# Red until 15 s, then green until the end at 600 s: far enough that a
# Right key a loaded machine lets go of late (the show runs on at eleven
# times real speed until the program sees it) does not end the show.
END=600
EFFECTS="$(cat <<EFFECTS
ChangeDrawBuffer {
	Name "red"
	Start 0
	End 15
	RenderTarget "Screen"
	Color 1 0 0 1
	Clear COLOR_BUFFER DEPTH_BUFFER
}
ChangeDrawBuffer {
	Name "green"
	RenderTarget "Screen"
	Start 15.001
	End $END
	Color 0 1 0 1
	Clear COLOR_BUFFER DEPTH_BUFFER
}
EFFECTS
)"
mkfifo "$SHOW/data/effect/demo.effect" || fail "no pipe"

RED="255 0 0"
GREEN="0 255 0"
LIT="200 200 200"
GREY="150 150 150"

start_demo "$SHOW"
wait_window

# ---- the loading screen: 100 lines read, so 100 tiles lit ----
exec 7>"$SHOW/data/effect/demo.effect"
for i in $(seq 100); do echo "; line $i" >&7; done
TILE=$((640 * 480 / 312))
# Drawn once the lit tiles stop changing between two screenshots.
LIT_PIXELS=-1
loading_drawn() {
    local before="$LIT_PIXELS"
    shot "$WORK/loading.png"
    LIT_PIXELS="$(count_colour "$WORK/loading.png" "$LIT" 3%)"
    ((LIT_PIXELS > 80 * TILE && LIT_PIXELS == before))
}
wait_until 20 loading_drawn
GREY_PIXELS="$(count_colour "$WORK/loading.png" "$GREY" 3%)"
# 100 of the 328 slots lit; the 16 zero slots draw nothing, so 84..100 tiles.
((LIT_PIXELS > 80 * TILE && LIT_PIXELS < 102 * TILE)) \
    || fail "loading screen: $LIT_PIXELS lit pixels, about $((100 * TILE)) expected"
((GREY_PIXELS > 210 * TILE && GREY_PIXELS < 230 * TILE)) \
    || fail "loading screen: $GREY_PIXELS grey pixels, about $((228 * TILE)) expected"
printf '%s\n' "$EFFECTS" >&7
exec 7>&-

# The show clock stands (Left held) wherever a step looks, so that a loaded
# machine's slow screenshots and keys see the show time the step chose.
# ---- the first frames: red at the start ----
shot_between 0.2 15 "$WORK/start.png" || fail "start: the screenshot came too late ($SHOT_TIME s)"
near "$(pixel "$WORK/start.png" 320 240)" "$RED" 8 || fail "start: centre is $(pixel "$WORK/start.png" 320 240), red expected"

# ---- still in the red: '1' shows the overlay (white glyphs top left), '2' hides it ----
stand_between 0.2 15 || fail "'1': the show did not stand in the red ($SHOT_TIME s)"
hold 0.3 1
wait_until 10 pixel_near 4 20 "255 255 255" 8 || fail "'1': no overlay at the top left ($(pixel "$WORK/probe.png" 4 20))"
hold 0.3 2
wait_until 10 pixel_near 4 20 "$RED" 8 || fail "'2': the overlay is still shown ($(pixel "$WORK/probe.png" 4 20))"
let_go

# ---- Right: eleven times real speed, past 15 s into green ----
hold_until show_time_above 18 -- Right || fail "Right: the show time stayed at $(show_time)"
shot_between 18 "$END" "$WORK/right.png" || fail "Right: the screenshot came too late ($SHOT_TIME s)"
near "$(pixel "$WORK/right.png" 320 240)" "$GREEN" 8 || fail "Right: centre is $(pixel "$WORK/right.png" 320 240), green expected"

# ---- Shift+Left: back at nine times real speed, into red again ----
hold_until show_time_below 12 -- Shift_L Left || fail "Shift+Left: the show time stayed at $(show_time)"
shot_between 0.2 15 "$WORK/left.png" || fail "Shift+Left: the screenshot came too late ($SHOT_TIME s)"
near "$(pixel "$WORK/left.png" 320 240)" "$RED" 8 || fail "Shift+Left: centre is $(pixel "$WORK/left.png" 320 240), red expected"

# ---- the end: Shift+Right (fifty-one times real speed) until the show
# passes its end; the program ends by itself ----
focus
xdotool keydown Shift_L Right
wait_until "$(awk -v now="$(show_time)" -v end="$END" 'BEGIN { print int((end - now) / 51) + 1 }')" not_running
xdotool keyup Right Shift_L
finish 5
[ "$STATUS" -eq 0 ] || fail "exit status $STATUS"

LOG="$RUNDIR/application.log"
[ -f "$LOG" ] || fail "no application.log"
EXPECTED="initiate demo system
check if data archive is present
data archive is __not__ present
setup loading screen
loading from disk"
[ "$(startup_lines "$LOG")" = "$EXPECTED" ] || fail "start-up lines out of order: $(startup_lines "$LOG" | tr '\n' '|')"
grep -q "MESSAGEBOX \[ERROR\] Unable to load music" "$RUNDIR/stderr" || fail "no \"Unable to load music\" box without music"
echo "PASS"
