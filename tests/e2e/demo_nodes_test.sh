#!/usr/bin/env bash
# The sample show's octree segment end to end: the show's own scripts with a
# timeline that holds the segment (and the third part's clear) alone, so
# that the show starts at its first second, and a clear that runs on for
# three seconds after it, so that a screenshot taken too late on a loaded
# machine can be taken again. Two screenshots a bar apart show
# the terrain and the tiles lit and moved between them, and the mirror's dark
# surface under the tiles; the octree drew only part of its leaves; the
# program ends by itself with status 0 and no message box. The stand-in for
# the third part's clear leaves the stencil to the segment, as the show does.
# Usage: demo_nodes_test.sh <build dir>   (DISPLAY must name a running X server)
set -u
BUILD="$(cd "${1:?build dir}" && pwd)"
. "$(dirname "$0")/demo_common.sh"

segment_show nodes
printf 'ClearBuffer {\nName "clear"\nStart 128\nEnd 136\nLayer -100\nClear COLOR DEPTH\n}\n' >>"$DIR/data/effect/demo.effect"
printf 'ClearBuffer {\nStart 128\nEnd 139\nLayer -101\nClear COLOR DEPTH\n}\n' >>"$DIR/data/effect/demo.effect"
run_on_after 139

# changed <a> <b>: the number of pixels that differ clearly between two pictures.
changed() {
    compare -metric AE -fuzz 10% "$1" "$2" null: 2>&1 | awk '{ print int($1) }'
}

loaded() { grep -q 'Scene loaded "data\\scene\\nodes.scene"' "$DIR/application.log" 2>/dev/null; }

start_demo "$DIR"
wait_window
wait_until 60 loaded || fail "no scene loaded"
shot_between 129 132 "$WORK/first.png" || fail "the first screenshot came too late ($SHOT_TIME s)"
shot_between "$(later_of 131 2)" 136 "$WORK/second.png" || fail "the second screenshot came too late ($SHOT_TIME s)"
for picture in first second; do
    count="$(lit "$WORK/$picture.png")"
    ((count > 20000)) || fail "the $picture screenshot shows $count lit pixels"
    echo "$picture: $count lit pixels"
    # The mirror is seen as one: its dark slab, in the colour the sun gives
    # it (the tiles' shaded sides are further from it than the tolerance).
    surface="$(count_colour "$WORK/$picture.png" "20 23 29" 3%)"
    ((surface > 5000)) || fail "the $picture screenshot shows $surface pixels of the mirror's surface"
    echo "$picture: $surface pixels of the mirror's surface"
done
moved="$(changed "$WORK/first.png" "$WORK/second.png")"
((moved > 5000)) || fail "only $moved pixels changed between the screenshots"
echo "changed: $moved pixels"
[ -n "${KEEP_SHOTS:-}" ] && cp "$WORK/first.png" "$WORK/second.png" "$KEEP_SHOTS/"

run_out
finish 5
[ "$STATUS" -eq 0 ] || fail "exit status $STATUS"
if grep -q "MESSAGEBOX" "$DIR/stderr"; then
    fail "a message box: $(grep MESSAGEBOX "$DIR/stderr" | head -3)"
fi
gl_errors=" GL_(INVALID_ENUM|INVALID_VALUE|INVALID_OPERATION|STACK_OVERFLOW|STACK_UNDERFLOW|OUT_OF_MEMORY) - "
if grep -qE "$gl_errors|unable to|Unknown .* token" "$DIR/application.log"; then
    fail "the log has errors: $(grep -E "$gl_errors|unable to|Unknown .* token" "$DIR/application.log" | head -3)"
fi
grep -q "Octree [0-9]* nodes total" "$DIR/application.log" || fail "no octree was built"
echo "PASS"
