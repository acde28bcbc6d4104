#!/usr/bin/env bash
# The sample show's shadow segment end to end: the show's own scripts and
# scenes with a timeline of the segment alone (and a clear of its own that
# runs on after it, so a slow screenshot is not cut off by the end), so
# the show starts at 152 s. Screenshots in the segment show the lit floor
# with its darker shadows, and the program ends by itself with status 0.
# Usage: demo_shadows_test.sh <build dir>   (DISPLAY must name a running X server)
set -u
BUILD="$(cd "${1:?build dir}" && pwd)"
. "$(dirname "$0")/demo_common.sh"

segment_show shadows
printf 'ClearBuffer {\nStart 152\nEnd 166\nLayer -100\nClear COLOR DEPTH\n}\n' >>"$DIR/data/effect/demo.effect"
run_on_after 166

# share <file> <low%> <high%>: the number of pixels whose grey lies between.
share() {
    convert "$1" -colorspace gray -fx "(u >= $2/100 && u < $3/100) ? 1 : 0" -format "%[fx:int(mean*w*h+0.5)]" info:
}

loaded() {
    grep -q 'Scene loaded "data\\scene\\shadows.scene"' "$DIR/application.log" 2>/dev/null &&
        grep -q 'Scene loaded "data\\scene\\shadowplane.scene"' "$DIR/application.log" 2>/dev/null
}

check_shot() {
    local name="$1" bright dark
    bright="$(share "$WORK/$name.png" 35 101)"
    dark="$(share "$WORK/$name.png" 2 25)"
    ((bright > 20000)) || fail "$name: only $bright lit pixels"
    ((dark > 1500)) || fail "$name: only $dark shadowed pixels"
    echo "$name: $bright lit, $dark dark pixels"
}

start_demo "$DIR"
wait_window
wait_until 60 loaded || fail "the segment's scenes did not load"
# A still screenshot in each half, taken again after seeking back when a
# loaded machine took it after the segment; one that never fits is not
# checked.
shots=()
for half in map plane; do
    start=152.3
    [ "$half" = plane ] && start=156.3
    if shot_between "$start" 160 "$WORK/$half.png"; then
        shots+=("$half")
    else
        echo "the $half screenshot showed $SHOT_TIME s, after the segment: not checked"
    fi
done
((${#shots[@]} > 0)) || fail "no screenshot ended inside the segment"
for half in "${shots[@]}"; do check_shot "$half"; done
grep -q 'found shadow caster "sun"' "$DIR/application.log" || fail "the caster was not found"

# Shift+Right to the end.
run_out
finish 5
[ "$STATUS" -eq 0 ] || fail "exit status $STATUS"
if grep -q "MESSAGEBOX" "$DIR/stderr"; then
    fail "a message box: $(grep MESSAGEBOX "$DIR/stderr" | head -3)"
fi
if grep -q "ERROR\|unable\|no shadow image\| GL_INVALID\| GL_STACK\| GL_OUT_OF" "$DIR/application.log"; then
    fail "the log reports: $(grep "ERROR\|unable\|no shadow image\| GL_INVALID\| GL_STACK\| GL_OUT_OF" "$DIR/application.log" | head -3)"
fi
echo "PASS"
