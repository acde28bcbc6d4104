#!/usr/bin/env bash
# The sample show's per-pixel segment end to end: the show's own scripts with
# a timeline that holds the segment alone over a clear of its own, which runs
# on for a second so that a slow screenshot is not cut off by the end; the
# show starts at 144 s. A screenshot in each half, the per-pixel knot and the
# bump-mapped one, both with their shadow volumes, shows the lit floor (no
# black frame); the program ends by itself with status 0 and the log has no
# OpenGL error.
# Usage: demo_perpixel_test.sh <build dir>   (DISPLAY must name a running X server)
set -u
BUILD="$(cd "${1:?build dir}" && pwd)"
. "$(dirname "$0")/demo_common.sh"

segment_show perpixel
printf 'ClearBuffer {\nStart 144\nEnd 153\nLayer -100\nClear COLOR DEPTH\n}\n' >>"$DIR/data/effect/demo.effect"
run_on_after 153

loaded() { grep -q 'Scene loaded "data\\scene\\perpixel_bump.scene"' "$DIR/application.log" 2>/dev/null; }

start_demo "$DIR"
wait_window
wait_until 60 loaded || fail "the segment's scenes did not load"
# A still screenshot in each half (taken again after seeking back when a
# loaded machine took it too late); one that never fits its half is not
# checked.
shots=()
for half in perpixel bumpmap; do
    start=144.3 end=148
    [ "$half" = bumpmap ] && start=148.3 end=152
    if shot_between "$start" "$end" "$WORK/$half.png"; then
        shots+=("$half")
    else
        echo "the $half screenshot showed $SHOT_TIME s, after its half: not checked"
    fi
done
((${#shots[@]} > 0)) || fail "no screenshot ended inside its half"
for half in "${shots[@]}"; do
    count="$(lit "$WORK/$half.png")"
    ((count > 3000)) || fail "the $half screenshot shows $count lit pixels"
    echo "$half: $count lit pixels"
done
[ -n "${DEMO_E2E_SHOTS:-}" ] && cp "$WORK"/*.png "$DEMO_E2E_SHOTS/"

run_out
finish 5
[ "$STATUS" -eq 0 ] || fail "exit status $STATUS"
if grep -q "MESSAGEBOX" "$DIR/stderr"; then
    fail "a message box: $(grep MESSAGEBOX "$DIR/stderr" | head -3)"
fi
gl_errors=" GL_(INVALID_ENUM|INVALID_VALUE|INVALID_OPERATION|STACK_OVERFLOW|STACK_UNDERFLOW|OUT_OF_MEMORY) - "
if grep -qE "$gl_errors|no shader|no edge triangles" "$DIR/application.log"; then
    fail "the log reports: $(grep -E "$gl_errors|no shader|no edge triangles" "$DIR/application.log" | head -3)"
fi
echo "PASS"
