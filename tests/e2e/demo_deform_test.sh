#!/usr/bin/env bash
# The sample show's deform segment end to end: the show's own scripts with a
# timeline that holds the segment alone, so that the show starts at its
# first second, and a clear that runs on for three seconds after it, so
# that a screenshot taken too late on a loaded machine can be taken again.
# Two screenshots most of a bar apart show the morph and the deformed meshes
# lit, and moved between them; the program ends by itself with status 0 and
# no message box.
# Usage: demo_deform_test.sh <build dir>   (DISPLAY must name a running X server)
set -u
BUILD="$(cd "${1:?build dir}" && pwd)"
. "$(dirname "$0")/demo_common.sh"

segment_show deform
printf 'ClearBuffer {\nStart 136\nEnd 147\nLayer -100\nClear COLOR DEPTH\n}\n' >>"$DIR/data/effect/demo.effect"
run_on_after 147

# changed <a> <b>: the number of pixels that differ clearly between two pictures.
changed() {
    compare -metric AE -fuzz 10% "$1" "$2" null: 2>&1 | awk '{ print int($1) }'
}

loaded() { grep -q 'Scene loaded "data\\scene\\deform.scene"' "$DIR/application.log" 2>/dev/null; }

start_demo "$DIR"
wait_window
wait_until 60 loaded || fail "no scene loaded"
shot_between 137 140 "$WORK/first.png" || fail "the first screenshot came too late ($SHOT_TIME s)"
shot_between "$(later_of 138.5 1.5)" 144 "$WORK/second.png" || fail "the second screenshot came too late ($SHOT_TIME s)"
for picture in first second; do
    count="$(lit "$WORK/$picture.png")"
    ((count > 8000)) || fail "the $picture screenshot shows $count lit pixels"
    echo "$picture: $count lit pixels"
done
moved="$(changed "$WORK/first.png" "$WORK/second.png")"
((moved > 3000)) || fail "only $moved pixels changed between the screenshots"
echo "changed: $moved pixels"

run_out
finish 5
[ "$STATUS" -eq 0 ] || fail "exit status $STATUS"
if grep -q "MESSAGEBOX" "$DIR/stderr"; then
    fail "a message box: $(grep MESSAGEBOX "$DIR/stderr" | head -3)"
fi
echo "PASS"
