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

segment_show scene
run_on_after 128

loaded() { grep -q 'Scene loaded "data\\scene\\demo.scene"' "$DIR/application.log" 2>/dev/null; }

start_demo "$DIR"
wait_window
wait_until 60 loaded || fail "no scene loaded"
# The scene over the cleared frame: its rings and flares lit, the corners black.
shot_between 113 124 "$WORK/scene.png" || fail "the screenshot came too late ($SHOT_TIME s)"
count="$(lit "$WORK/scene.png")"
((count > 3000)) || fail "the scene at $SHOT_TIME s shows $count lit pixels"
for corner in "2 2" "637 2" "2 477" "637 477"; do
    near "$(pixel "$WORK/scene.png" $corner)" "0 0 0" 6 || fail "corner $corner is $(pixel "$WORK/scene.png" $corner), black expected"
done
echo "scene: $count lit pixels"

run_out
finish 5
[ "$STATUS" -eq 0 ] || fail "exit status $STATUS"
if grep -q "MESSAGEBOX \[SCRIPTING ERROR\]" "$DIR/stderr"; then
    fail "a scripting error: $(grep MESSAGEBOX "$DIR/stderr" | head -3)"
fi
echo "PASS"
