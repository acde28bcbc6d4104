#!/usr/bin/env bash
# The sample show's particle segment end to end: the show's own scripts and
# scene, with a timeline that holds the segment alone over a clear that runs
# on for three seconds after it (so that a screenshot taken too late on a
# loaded machine can be taken again), so that the show starts at its first
# second. Screenshots during the segment show
# the fire, sparks, rain and crates lit over the cleared frame, differing
# from one beat to the next, and the program ends by itself with status 0.
# Usage: demo_particles_test.sh <build dir>   (DISPLAY must name a running X server)
set -u
BUILD="$(cd "${1:?build dir}" && pwd)"
. "$(dirname "$0")/demo_common.sh"

segment_show particles
printf 'ClearBuffer {\nName "clear"\nStart 160\nEnd 171\nLayer -100\nClear COLOR DEPTH\n}\n' >>"$DIR/data/effect/demo.effect"
run_on_after 171

loaded() { grep -q 'Scene loaded "data\\scene\\particles.scene"' "$DIR/application.log" 2>/dev/null; }

start_demo "$DIR"
wait_window
wait_until 60 loaded || fail "no scene loaded"
shot_between 161.5 164.5 "$WORK/early.png" || fail "the early screenshot came too late ($SHOT_TIME s)"
shot_between "$(later_of 163.2 1.7)" 168 "$WORK/late.png" || fail "the late screenshot came too late ($SHOT_TIME s)"
for picture in early late; do
    count="$(lit "$WORK/$picture.png")"
    ((count > 2000)) || fail "the $picture frame shows $count lit pixels"
    echo "$picture: $count lit pixels"
done
difference="$(compare -metric AE -fuzz 10% "$WORK/early.png" "$WORK/late.png" null: 2>&1 | cut -d' ' -f1)"
((${difference%.*} > 2000)) || fail "the particles did not move ($difference pixels differ)"

run_out
finish 5
[ "$STATUS" -eq 0 ] || fail "exit status $STATUS"
if grep -q "MESSAGEBOX" "$DIR/stderr"; then
    fail "a message box: $(grep MESSAGEBOX "$DIR/stderr" | head -3)"
fi
gl_errors=" GL_(INVALID_ENUM|INVALID_VALUE|INVALID_OPERATION|STACK_OVERFLOW|STACK_UNDERFLOW|OUT_OF_MEMORY) - "
if grep -qE "$gl_errors" "$DIR/application.log"; then
    fail "OpenGL errors in the log: $(grep -E "$gl_errors" "$DIR/application.log" | head -3)"
fi
echo "PASS"
