#!/usr/bin/env bash
# Start-up failures end to end: an effect script with a line its (throwing)
# loader does not know shows the "SCRIPTING ERROR" box and the program ends;
# without a sound device the "Unable to initiate Sound System" box. Both
# shows make a render target first: a failed start-up releases it before
# the program ends. A data folder that cannot be read, and a setup.ini that
# names a missing archive beside no data folder, show the "SCRIPTING ERROR"
# box for the shader script. Every failed start-up ends with a status other
# than 0.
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
[ "$STATUS" -ne 0 ] || fail "script error: exit status 0"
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
[ "$STATUS" -ne 0 ] || fail "no sound: exit status 0"
grep -qxF "MESSAGEBOX [ERROR] Unable to initiate Sound System" "$RUNDIR/stderr" \
    || fail "no sound: no \"Unable to initiate Sound System\" box"
released_target "no sound"

# no_shader_script <case>: the SCRIPTING ERROR box for the shader script, the
# program ended without a frame and with a failing status.
no_shader_script() {
    [ "$STATUS" -ne 0 ] || fail "$1: exit status 0"
    grep -qxF 'MESSAGEBOX [SCRIPTING ERROR] Unable to open scriptfile => data\shader\demo.shader' "$RUNDIR/stderr" \
        || fail "$1: no SCRIPTING ERROR box for the shader script ($(grep MESSAGEBOX "$RUNDIR/stderr" | head -3))"
    [ ! -s "$RUNDIR/frames.log" ] || fail "$1: frames ran"
}

# ---- a data folder that cannot be read ----
make_show "$WORK/unreadable" '; empty timeline'
chmod 000 "$WORK/unreadable/data"
# Root reads any folder: the program runs without that right.
as_reader=()
[ "$(id -u)" -eq 0 ] && as_reader=(setpriv --bounding-set=-dac_override,-dac_read_search --)
start_demo "$WORK/unreadable" "${as_reader[@]}"
finish 20
chmod 755 "$WORK/unreadable/data"
no_shader_script "unreadable data"

# ---- setup.ini names an archive that is not there, and there is no data folder ----
mkdir -p "$WORK/no_archive"
printf 'Title "No archive"\nArchive "missing.zip"\n' >"$WORK/no_archive/setup.ini"
start_demo "$WORK/no_archive"
finish 20
grep -qx "data archive is __not__ present" "$RUNDIR/application.log" || fail "missing archive: no \"__not__ present\" line"
no_shader_script "missing archive"
echo "PASS"
