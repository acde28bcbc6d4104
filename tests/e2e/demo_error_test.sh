#!/usr/bin/env bash
# Start-up failures end to end: an effect script with a line its (throwing)
# loader does not know shows the "SCRIPTING ERROR" box and the program ends;
# without a sound device the "Unable to initiate Sound System" box. Both
# shows make a render target first: a failed start-up releases it before
# the program ends, which then ends with status 0.
# Usage: demo_error_test.sh <build dir>   (DISPLAY must name a running X server)
set -u
BUILD="$(cd "${1:?build dir}" && pwd)"
. "$(dirname "$0")/demo_common.sh"

# make_show <folder> <effect script>: a shader script with one render target.
make_show() {
    mkdir -p "$1/data/shader" "$1/data/effect"
    printf 'Title "Broken show"\n' >"$1/setup.ini"
    printf 'PBuffer {\n\tSize 64 64\n\tName "fx"\n}\n' >"$1/data/shader/demo.shader"
    printf '%s\n' "$2" >"$1/data/effect/demo.effect"
}

# released_target <case>: the render target was destroyed once, while the log was open.
released_target() {
    [ "$(grep -c "^PBufferATI::destroy() this=.* OK$" "$RUNDIR/application.log")" -eq 1 ] \
        || fail "$1: the render target was not released at the failed start-up"
}

# ---- an unknown line in a ClearBuffer block ----
make_show "$WORK/script" 'ClearBuffer {
	Start 0
	End 10
	Wobble 1
}'
start_demo "$WORK/script"
finish 20
[ "$STATUS" -eq 0 ] || fail "script error: exit status $STATUS"
grep -qxF "MESSAGEBOX [SCRIPTING ERROR] ClearBuffer unknown token: Wobble 1" "$RUNDIR/stderr" \
    || fail "script error: no SCRIPTING ERROR box with the line"
grep -qx "loading from disk" "$RUNDIR/application.log" || fail "script error: the scripts were not read"
if grep -q "Sound System\|Unable to load music" "$RUNDIR/stderr"; then
    fail "script error: start-up went on to the music"
fi
released_target "script error"

# ---- no sound device ----
make_show "$WORK/sound" '; empty timeline'
SDL_AUDIODRIVER=no_such_driver start_demo "$WORK/sound"
finish 20
[ "$STATUS" -eq 0 ] || fail "no sound: exit status $STATUS"
grep -qxF "MESSAGEBOX [ERROR] Unable to initiate Sound System" "$RUNDIR/stderr" \
    || fail "no sound: no \"Unable to initiate Sound System\" box"
released_target "no sound"
echo "PASS"
