# Shared by the demo's end-to-end tests: starting the program in a show
# folder, the setup dialog, keys, screenshots and pixel probes.
# Sourced after BUILD is set; needs DISPLAY, xdotool and ImageMagick.

DEMO="$BUILD/demo"
[ -x "$DEMO" ] || { echo "FAIL: no program at $DEMO"; exit 1; }
[ -n "${DISPLAY:-}" ] || { echo "FAIL: DISPLAY is not set"; exit 1; }
command -v xdotool >/dev/null || { echo "FAIL: xdotool is missing"; exit 1; }
command -v import >/dev/null || { echo "FAIL: ImageMagick is missing"; exit 1; }

# Message boxes go to standard error instead of waiting for a click.
export DEMO_HEADLESS=1 NO_AT_BRIDGE=1

WORK="$(mktemp -d "${TMPDIR:-/tmp}/demo_e2e.XXXXXX")"
PID=""
RUNDIR=""

stop_demo() {
    if [ -n "$PID" ] && kill -0 "$PID" 2>/dev/null; then
        kill "$PID" 2>/dev/null
        for _ in 1 2 3 4 5 6 7 8 9 10; do
            running "$PID" || break
            sleep 0.2
        done
        kill -9 "$PID" 2>/dev/null
        wait "$PID" 2>/dev/null
    fi
    PID=""
}
cleanup() {
    stop_demo
    for k in Left Right Shift_L 1 2; do xdotool keyup "$k" 2>/dev/null; done
    [ -n "${DEMO_E2E_KEEP:-}" ] || rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    if [ -n "$RUNDIR" ]; then
        for f in "$RUNDIR/application.log" "$RUNDIR/stderr"; do
            [ -f "$f" ] && { echo "---- $f"; grep -v "^	" "$f" | cut -c1-200 | tail -40; }
        done
    fi
    exit 1
}

running() {
    local state
    state="$(ps -o stat= -p "$1" 2>/dev/null)" || return 1
    [[ "$state" != Z* ]]
}
not_running() { ! running "$PID"; }

wait_for() {
    local timeout="$1"
    shift
    local end=$((SECONDS + timeout))
    while ((SECONDS < end)); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

FOUND=""
find_window() {
    local width="$1" height="$2" id geometry
    FOUND=""
    for id in $(xdotool search --onlyvisible --pid "$PID" 2>/dev/null); do
        geometry="$(xdotool getwindowgeometry "$id" 2>/dev/null | sed -n 's/.*Geometry: //p')"
        if [ "$geometry" = "${width}x${height}" ]; then
            FOUND="$id"
            return 0
        fi
    done
    return 1
}

DIALOG_W=$((185 * 6 / 4))
DIALOG_H=$((118 * 13 / 8))
WINDOWED_X=$(((128 + 25) * 6 / 4))
WINDOWED_Y=$(((82 + 7) * 13 / 8))

# start_demo <show folder>: runs the program there and clicks "Windowed".
# Its frames are logged to frames.log there (see show_time).
start_demo() {
    RUNDIR="$1"
    rm -f "$RUNDIR/frames.log"
    (cd "$RUNDIR" && DEMO_FRAME_LOG="$RUNDIR/frames.log" exec "$DEMO" >"$RUNDIR/stdout" 2>"$RUNDIR/stderr") &
    PID=$!
    wait_for 20 find_window "$DIALOG_W" "$DIALOG_H" || fail "no setup dialog"
    local dialog="$FOUND"
    sleep 0.5
    # No --sync: it waits in vain when the pointer is already there.
    xdotool mousemove --window "$dialog" "$WINDOWED_X" "$WINDOWED_Y" || fail "pointer move failed"
    sleep 0.2
    xdotool click 1 || fail "click on \"Windowed\" failed"
}

# visible_windows: the program's visible windows with their sizes, for a
# failure message.
visible_windows() {
    local id
    for id in $(xdotool search --onlyvisible --pid "$PID" 2>/dev/null); do
        printf '%s ' "$(xdotool getwindowgeometry "$id" 2>/dev/null | sed -n 's/.*Geometry: //p')"
    done
}

# wait_window: the 640x480 show window; sets GLWIN and focuses it. A
# sanitizer build on a loaded machine can take long to open it.
GLWIN=""
wait_window() {
    wait_for 60 find_window 640 480 || fail "no 640x480 window (visible: $(visible_windows)none else)"
    GLWIN="$FOUND"
    focus
}

# show_started <show folder>: start-up is over once the loading picture is released.
show_started() { grep -q "IMAGE DELETED demo_loading.jpg" "$1/application.log" 2>/dev/null; }

focus() {
    xdotool windowfocus --sync "$GLWIN" 2>/dev/null || xdotool windowactivate --sync "$GLWIN" 2>/dev/null
}

# show_time: the show time of the last frame run; nothing before the first.
show_time() {
    tail -n 1 "$RUNDIR/frames.log" 2>/dev/null | awk 'NF == 3 { print $2 }'
}
# show_time_above <t>, show_time_below <t>: the last frame's show time against t.
show_time_above() { awk -v t="$(show_time)" -v limit="$1" 'BEGIN { exit !(t != "" && t + 0 > limit + 0) }'; }
show_time_below() { awk -v t="$(show_time)" -v limit="$1" 'BEGIN { exit !(t != "" && t + 0 < limit + 0) }'; }

# hold_until <condition...> -- <keys...>: holds the keys down until the
# condition holds (at most 20 s).
hold_until() {
    local condition=()
    while [ "$1" != "--" ]; do condition+=("$1"); shift; done
    shift
    focus
    xdotool keydown "$@"
    wait_for 20 "${condition[@]}"
    local held=$?
    xdotool keyup "$@"
    return $held
}

# hold <seconds> <keys...>: holds the keys down together.
hold() {
    local seconds="$1"
    shift
    focus
    xdotool keydown "$@"
    sleep "$seconds"
    xdotool keyup "$@"
}

# finish: waits for the program to end by itself; sets STATUS.
STATUS=""
finish() {
    wait_for "${1:-30}" not_running || fail "the program did not end"
    wait "$PID"
    STATUS=$?
    PID=""
}

# shot <file>: the show window's picture.
shot() {
    running "$PID" || fail "screenshot $1: the program has ended"
    timeout 10 import -window "$GLWIN" "$1" 2>/dev/null || fail "screenshot of the window failed"
}

# pixel_near <x> <y> <"r g b"> <tolerance>: a new screenshot has that colour there.
pixel_near() {
    shot "$WORK/probe.png"
    near "$(pixel "$WORK/probe.png" "$1" "$2")" "$3" "$4"
}

# pixel <file> <x> <y>: "r g b" at the point (0..255).
pixel() {
    convert "$1" -format "%[fx:int(255*p{$2,$3}.r+0.5)] %[fx:int(255*p{$2,$3}.g+0.5)] %[fx:int(255*p{$2,$3}.b+0.5)]" info:
}

# near <"r g b"> <"r g b"> <tolerance>: every channel within the tolerance.
near() {
    local a=($1) b=($2) i d
    for i in 0 1 2; do
        d=$((a[i] - b[i]))
        ((d < 0)) && d=$((-d))
        ((d <= $3)) || return 1
    done
    return 0
}

# count_colour <file> <"r g b"> <tolerance>: pixels of the picture near the colour.
count_colour() {
    local c=($2)
    convert "$1" -fill black -fuzz "$3" +opaque "rgb(${c[0]},${c[1]},${c[2]})" -fill white -opaque "rgb(${c[0]},${c[1]},${c[2]})" \
        -format "%[fx:int(mean*w*h+0.5)]" info:
}

# The start-up lines in their order, from a log.
startup_lines() {
    grep -xE "initiate demo system|check if data archive is present|data archive is __not__ present|using data archive|setup loading screen|loading from disk" "$1"
}

# segment_show <name>: a copy of the built show whose timeline holds only
# data\effect\<name>.effect, so that the show starts at the segment's first
# second; sets DIR. Exits with SKIP when the show has no such segment.
segment_show() {
    if [ ! -f "$BUILD/show/data/effect/$1.effect" ]; then
        echo "SKIP: no $1 segment in $BUILD/show"
        exit 0
    fi
    DIR="$WORK/show"
    cp -r "$BUILD/show" "$DIR" || fail "cannot copy the show"
    printf 'Include "data\\effect\\%s.effect"\n' "$1" >"$DIR/data/effect/demo.effect"
}

# lit <file>: the number of pixels that are not close to black.
lit() {
    convert "$1" -colorspace gray -threshold 12% -format "%[fx:int(mean*w*h+0.5)]" info:
}
