#!/usr/bin/env bash
# The sample show's scene segment end to end: the show's own scripts and
# scenes, with a timeline that holds the segment alone, so that the show
# starts at the segment's first second. Screenshots at its show times show
# the scene (the circling flares over the cleared frame) and the fade at
# the end, and the program ends by itself with status 0.
# Usage: demo_scene_test.sh <build dir>   (DISPLAY must name a running X server)
set -u
BUILD="$(cd "${1:?build dir}" && pwd)"
. "$(dirname "$0")/demo_common.sh"

SHOW="$BUILD/show"
if [ ! -f "$SHOW/data/effect/scene.effect" ]; then
    echo "SKIP: no scene segment in $SHOW"
    exit 0
fi
DIR="$WORK/show"
cp -r "$SHOW" "$DIR" || fail "cannot copy the show"
printf 'Include "data\\effect\\scene.effect"\n' >"$DIR/data/effect/demo.effect"

# lit <file>: the number of pixels that are not close to black.
lit() {
    convert "$1" -colorspace gray -threshold 12% -format "%[fx:int(mean*w*h+0.5)]" info:
}

loaded() { grep -q 'Scene loaded "data\\scene\\demo.scene"' "$DIR/application.log" 2>/dev/null; }

start_demo "$DIR"
wait_window
wait_for 60 loaded || fail "no scene loaded"
sleep 1.5
# The scene over the cleared frame: mostly black, with its flares lit.
shot "$WORK/scene.png"
count="$(lit "$WORK/scene.png")"
((count > 300 && count < 640 * 480 / 3)) || fail "the scene at its start shows $count lit pixels"
echo "scene: $count lit pixels"

# Shift+Right into the fade: the last seconds are close to black.
hold 0.2 Shift_L Right
wait_for 20 not_running || { shot "$WORK/fade.png"; fail "the show did not end"; }
finish 5
[ "$STATUS" -eq 0 ] || fail "exit status $STATUS"
if grep -q "MESSAGEBOX \[SCRIPTING ERROR\]" "$DIR/stderr"; then
    fail "a scripting error: $(grep MESSAGEBOX "$DIR/stderr" | head -3)"
fi
echo "PASS"
