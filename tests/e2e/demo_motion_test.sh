#!/usr/bin/env bash
# The sample show's motion segment end to end: the show's own scripts with a
# timeline that holds the segment (and the clear and fade under it) alone,
# so that the show starts at the segment's first second. Screenshots a bar
# or more apart show the copper arm and the flocks, moved between the two, and
# the log has every joint and goal node found.
# Usage: demo_motion_test.sh <build dir>   (DISPLAY must name a running X server)
set -u
BUILD="$(cd "${1:?build dir}" && pwd)"
. "$(dirname "$0")/demo_common.sh"

segment_show motion
run_on_after 176
printf 'Include "data\\effect\\ending.effect"\n' >>"$DIR/data/effect/demo.effect"
# changed <a> <b>: the number of pixels that differ clearly between two pictures.
changed() {
    compare -metric AE -fuzz 10% "$1" "$2" null: 2>&1 | cut -d' ' -f1
}

loaded() { grep -q 'Scene loaded "data\\scene\\motion.scene"' "$DIR/application.log" 2>/dev/null; }

start_demo "$DIR"
wait_window
wait_until 60 loaded || fail "no scene loaded"
shot_between 168.3 172 "$WORK/first.png" || fail "the first screenshot came too late ($SHOT_TIME s)"
shot_between "$(later_of 170.2 1.9)" 176 "$WORK/second.png" || fail "the second screenshot came too late ($SHOT_TIME s)"
for picture in first second; do
    count="$(lit "$WORK/$picture.png")"
    ((count > 2000)) || fail "the $picture screenshot shows $count lit pixels"
    echo "$picture: $count lit pixels"
done
moved="$(changed "$WORK/first.png" "$WORK/second.png")"
((moved > 1000)) || fail "only $moved pixels changed in two bars"
echo "moved: $moved pixels"
[ -n "${DEMO_E2E_SHOTS:-}" ] && cp "$WORK/first.png" "$WORK/second.png" "$DEMO_E2E_SHOTS/"

run_out
finish 5
[ "$STATUS" -eq 0 ] || fail "exit status $STATUS"
if grep -q "MESSAGEBOX \[SCRIPTING ERROR\]" "$DIR/stderr"; then
    fail "a scripting error: $(grep MESSAGEBOX "$DIR/stderr" | head -3)"
fi
if grep -q "unable to find IK" "$DIR/application.log"; then
    fail "an IK node not found: $(grep "unable to find IK" "$DIR/application.log" | head -3)"
fi
echo "PASS"
