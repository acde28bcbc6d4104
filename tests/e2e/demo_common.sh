# Shared by the demo's end-to-end tests: starting the program in a show
# folder, the setup dialog, keys, screenshots and pixel probes.
# Sourced after BUILD is set; needs DISPLAY (or E2E_OWN_DISPLAY=1, as under
# CTest: a virtual display of the test's own, so that tests run side by
# side), xdotool and ImageMagick.

DEMO="$BUILD/demo"
[ -x "$DEMO" ] || { echo "FAIL: no program at $DEMO"; exit 1; }
command -v xdotool >/dev/null || { echo "FAIL: xdotool is missing"; exit 1; }
command -v import >/dev/null || { echo "FAIL: ImageMagick is missing"; exit 1; }

# Message boxes go to standard error instead of waiting for a click.
export DEMO_HEADLESS=1 NO_AT_BRIDGE=1
# Tests run side by side: llvmpipe keeps to a few threads each.
export LP_NUM_THREADS="${LP_NUM_THREADS:-2}"

WORK="$(mktemp -d "${TMPDIR:-/tmp}/demo_e2e.XXXXXX")"
PID=""
RUNDIR=""

# The test's own display: Xvfb picks a free number and writes it to us.
# -noreset: a server resets when its last client leaves (a test's xdotool
# before the program has connected), and a program that connects meanwhile
# finds no display.
XVFB_PID=""
if [ -n "${E2E_OWN_DISPLAY:-}" ]; then
    mkfifo "$WORK/display"
    Xvfb -displayfd 9 -screen 0 1280x1024x24 +extension GLX -nolisten tcp -noreset 9>"$WORK/display" >/dev/null 2>&1 &
    XVFB_PID=$!
    read -r display_number <"$WORK/display"
    [ -n "$display_number" ] || { echo "FAIL: Xvfb did not start"; rm -rf "$WORK"; exit 1; }
    export DISPLAY=":$display_number"
fi
[ -n "${DISPLAY:-}" ] || { echo "FAIL: DISPLAY is not set"; rm -rf "$WORK"; exit 1; }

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
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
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

# Waits on a slow machine are bounded by what they wait for and by the
# program's progress, not by a fixed wall-clock time: the program shows
# progress while its log, its frame log or its CPU time grow. E2E_STALL
# (default 60) is how long it may show none.
E2E_STALL="${E2E_STALL:-60}"
# waiting_on_pipe: the program sleeps opening or reading a pipe (a test's
# FIFO that the test feeds once it has seen the program get there).
waiting_on_pipe() {
    [ -n "$PID" ] && grep -qE "^(wait_for_partner|pipe_read|pipe_wait|fifo_open)$" "/proc/$PID/wchan" 2>/dev/null
}
# progress_mark: what changes while the program goes on; a program waiting
# on a pipe goes on by the test, so that its wait counts as progress.
progress_mark() {
    local stat="" f
    waiting_on_pipe && { echo "pipe $SECONDS"; return; }
    [ -n "$PID" ] && stat="$(awk '{ print $14 + $15 }' "/proc/$PID/stat" 2>/dev/null)"
    for f in application.log frames.log stderr; do
        stat="$stat $(stat -c %s "$RUNDIR/$f" 2>/dev/null)"
    done
    echo "$stat"
}

# wait_until <seconds> <condition...>: polls the condition until it holds,
# for at most the seconds given (what the wait is for) plus E2E_STALL. Gives
# up earlier when the program shows no progress for E2E_STALL seconds, or
# has ended while the condition does not hold.
wait_until() {
    local end=$((SECONDS + $1 + E2E_STALL))
    shift
    local mark last stalled=$((SECONDS + E2E_STALL))
    last="$(progress_mark)"
    while ((SECONDS < end && SECONDS < stalled)); do
        "$@" && return 0
        if [ -n "$PID" ] && ! running "$PID"; then
            "$@"
            return
        fi
        sleep 0.1
        mark="$(progress_mark)"
        if [ "$mark" != "$last" ]; then
            last="$mark"
            stalled=$((SECONDS + E2E_STALL))
        fi
    done
    return 1
}

# wait_show_time_above <t>: the show reaches t; show time runs with the wall
# clock, so the bound is the distance from the last frame's time.
wait_show_time_above() {
    local now
    now="$(show_time)"
    wait_until "$(awk -v t="$1" -v now="${now:-0}" 'BEGIN { d = t - now; print (d > 0 ? int(d) + 1 : 0) }')" \
        show_time_above "$1"
}

# frames: the number of frames run so far.
frames() { wc -l <"$RUNDIR/frames.log" 2>/dev/null || echo 0; }
# frames_after <n> <count>: at least count frames ran since there were n.
frames_after() { (($(frames) >= $1 + $2)); }

FOUND=""
# find_window <width> <height>: a visible window of the program of that
# size; sets FOUND, or MISSED to every window of the program (size, and
# whether visible) for a failure message.
MISSED=""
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
    MISSED="$(program_windows)"
    return 1
}
# program_windows: the size of every window of the program, and whether it is visible.
program_windows() {
    local id visible
    visible=" $(xdotool search --onlyvisible --pid "$PID" 2>/dev/null | tr '\n' ' ') "
    for id in $(xdotool search --pid "$PID" 2>/dev/null); do
        printf '%s %s, ' "$(xdotool getwindowgeometry "$id" 2>/dev/null | sed -n 's/.*Geometry: //p')" \
            "$([[ "$visible" == *" $id "* ]] && echo visible || echo hidden)"
    done
}

DIALOG_W=$((185 * 6 / 4))
DIALOG_H=$((118 * 13 / 8))
WINDOWED_X=$(((128 + 25) * 6 / 4))
WINDOWED_Y=$(((82 + 7) * 13 / 8))

# dialog_ready: the setup dialog has listed its modes (the log's second
# VideoModes heading closes the list).
dialog_ready() {
    [ "$(grep -cxF -- "--==[VideoModes]==--" "$RUNDIR/application.log" 2>/dev/null)" -ge 2 ]
}
dialog_gone() { ! find_window "$DIALOG_W" "$DIALOG_H"; }

# click_button <dialog> <x> <y>: clicks there until the dialog goes away (a
# click that comes before a loaded machine has drawn the dialog is lost).
click_button() {
    local dialog="$1" x="$2" y="$3" attempt
    for attempt in 1 2 3 4 5; do
        # No --sync: it waits in vain when the pointer is already there.
        xdotool mousemove --window "$dialog" "$x" "$y" || fail "pointer move to $x,$y failed"
        xdotool click 1 || fail "click at $x,$y failed"
        wait_for $((2 * attempt)) dialog_gone && return 0
        running "$PID" || return 0
    done
    fail "the setup dialog stayed after $attempt clicks at $x,$y"
}

# start_dialog <show folder> [command...]: runs the program there (through
# the command, when given) until its setup dialog is up; sets DIALOG. Its
# frames are logged to frames.log there (see show_time).
DIALOG=""
start_dialog() {
    RUNDIR="$1"
    shift
    rm -f "$RUNDIR/frames.log"
    (cd "$RUNDIR" && DEMO_FRAME_LOG="$RUNDIR/frames.log" exec "$@" "$DEMO" >"$RUNDIR/stdout" 2>"$RUNDIR/stderr") &
    PID=$!
    wait_until 20 find_window "$DIALOG_W" "$DIALOG_H" || fail "no setup dialog"
    DIALOG="$FOUND"
    wait_until 10 dialog_ready || fail "the setup dialog listed no modes"
}

# start_demo <show folder> [command...]: start_dialog, then "Windowed".
start_demo() {
    start_dialog "$@"
    click_button "$DIALOG" "$WINDOWED_X" "$WINDOWED_Y"
}

# visible_windows <search...>: the sizes of the visible windows that
# xdotool's search finds (--pid <pid>: the program's; "": all on the
# display, the root among them), for a failure message.
visible_windows() {
    local id
    for id in $(xdotool search --onlyvisible "$@" 2>/dev/null); do
        printf '%s ' "$(xdotool getwindowgeometry "$id" 2>/dev/null | sed -n 's/.*Geometry: //p')"
    done
}
# sleeping_in: where the program sleeps (its kernel wait channel), for a
# failure message.
sleeping_in() { cat "/proc/$PID/wchan" 2>/dev/null || echo "nowhere: it has ended"; }

# wait_window: the 640x480 show window; sets GLWIN and focuses it. A
# sanitizer build on a loaded machine can take long to open it.
GLWIN=""
wait_window() {
    local start=$SECONDS
    wait_until 30 find_window 640 480 ||
        fail "no 640x480 window in $((SECONDS - start)) s (the program's windows at the last look: ${MISSED:-none};" \
            "its visible ones now: $(visible_windows --pid "$PID")none else;" \
            "all visible ones on the display: $(visible_windows "")none else; the program sleeps in $(sleeping_in))"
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
# condition holds (at most 20 s while the program runs frames).
hold_until() {
    local condition=()
    while [ "$1" != "--" ]; do condition+=("$1"); shift; done
    shift
    focus
    xdotool keydown "$@"
    wait_until 20 "${condition[@]}"
    local held=$?
    xdotool keyup "$@"
    return $held
}

# hold <seconds> <keys...>: holds the keys down together for the seconds and
# for at least two frames (a slow frame would not see a short press), or
# until the program ends.
hold() {
    local seconds="$1" start
    shift
    focus
    start="$(frames)"
    xdotool keydown "$@"
    sleep "$seconds"
    wait_until 0 frames_after "$start" 2
    xdotool keyup "$@"
}

# finish [seconds]: waits for the program to end by itself, at most the
# seconds of show still to run (default 30) while it shows progress; sets
# STATUS.
STATUS=""
finish() {
    wait_until "${1:-30}" not_running || fail "the program did not end"
    wait "$PID"
    STATUS=$?
    PID=""
}

# shot <file>: the show window's picture; a capture that fails (the
# window busy on a loaded machine) is tried again.
shot() {
    local attempt
    for attempt in 1 2 3; do
        running "$PID" || fail "screenshot $1: the program has ended"
        timeout "$E2E_STALL" import -window "$GLWIN" "$1" 2>"$WORK/import.err" && return 0
    done
    fail "screenshot of the window failed: $(head -c 300 "$WORK/import.err")"
}

# stood <n>: more than n frames ran and the last one kept the show time of
# the one before (moved by less than half its frame time, which a running
# or seeking clock moves at least): the show clock stands, as Left held
# turns the show back as fast as the clock runs on.
stood() {
    (($(frames) >= $1 + 2)) &&
        tail -n 2 "$RUNDIR/frames.log" 2>/dev/null |
        awk 'NF == 3 { t[n++] = $2; ft = $3 } END { d = t[1] - t[0]; if (d < 0) d = -d; exit !(n == 2 && d < ft / 2) }'
}

# press_left_at <t>: presses Left at the first frame logged at show time t
# or later, or at once without t: a reader of the frame log presses it as
# soon as that frame is written, with no polling gap for a loaded machine to
# stretch. Bounded by the show time to go and E2E_STALL; prints the time of
# the frame it pressed at, nothing when the show never got there.
press_left_at() {
    local now bound
    now="$(show_time)"
    if [ -z "$1" ]; then
        xdotool keydown Left && echo "${now:-0}"
        return
    fi
    bound="$(awk -v t="$1" -v now="${now:-0}" -v stall="$E2E_STALL" 'BEGIN { d = t - now; print (d > 0 ? int(d) + 1 : 0) + stall }')"
    timeout -s KILL "$bound" tail -n 1 -s 0.1 --pid="$PID" -F "$RUNDIR/frames.log" 2>/dev/null |
        "${AWK_LINES[@]}" -v t="$1" 'NF == 3 && $2 + 0 >= t + 0 { system("xdotool keydown Left"); print $2; exit }'
}
# An awk that acts on each line of a pipe as it comes (mawk waits for a
# block unless it is told otherwise).
AWK_LINES=(awk)
awk -W version 2>/dev/null | grep -q mawk && AWK_LINES=(awk -W interactive)

# stand_still [t]: holds Left down (from show time t, see press_left_at)
# until the show clock stands, so that what the test looks at next (a
# screenshot, a key's effect) keeps its show time however long a loaded
# machine takes; sets SHOT_TIME, and KEY_LAG to the show seconds that ran
# from the press to the stand. let_go releases it.
SHOT_TIME=""
KEY_LAG=""
stand_still() {
    local start pressed
    focus
    start="$(frames)"
    pressed="$(press_left_at "${1:-}")"
    [ -n "$pressed" ] || fail "the show did not reach $1 s"
    wait_until 0 stood "$start" || fail "Left did not stand the show clock (at $(show_time) s)"
    SHOT_TIME="$(show_time)"
    KEY_LAG="$(awk -v t="$SHOT_TIME" -v p="$pressed" 'BEGIN { d = t - p; print (d > 0 ? d : 0) }')"
}
let_go() { xdotool keyup Left; }

# shot_still <file>: the show window's picture with the show time held
# still while it is taken; sets SHOT_TIME.
shot_still() {
    stand_still
    shot "$1"
    let_go
}
# shot_time_below <t>: the last still screenshot shows a time before t.
shot_time_below() { awk -v t="$SHOT_TIME" -v limit="$1" 'BEGIN { exit !(t != "" && t + 0 < limit + 0) }'; }

# later_of <t> <gap>: t, or the last still screenshot's time plus the gap
# when that is later (a second screenshot as far after a late first one).
later_of() { awk -v t="$1" -v shot="${SHOT_TIME:-0}" -v gap="$2" 'BEGIN { s = shot + gap; print (s > t ? s : t) }'; }

# frame_time: the frame time of the last frame run (0 before the first).
frame_time() { tail -n 1 "$RUNDIR/frames.log" 2>/dev/null | awk 'NF == 3 { t = $3 } END { print t + 0 }'; }

# stand_between <start> <end>: the show clock stood still (Left held, see
# stand_still) at a show time from start to end. Left is pressed as far
# before start as the last press took to act (KEY_LAG, at first a frame
# time), plus a margin of as much again, at most half the span. A stand too
# early is let go and tried again; one too late seeks back before start
# (Shift with Left held, so that the clock never runs on past the span)
# and tries again, five times at most. On success Left stays held until
# let_go.
stand_between() {
    local attempt aim
    for attempt in 1 2 3 4 5; do
        aim="$(awk -v s="$1" -v e="$2" -v lag="${KEY_LAG:-$(frame_time)}" -v ft="$(frame_time)" \
            'BEGIN { m = lag + ft; if (m > (e - s) / 2) m = (e - s) / 2; print s - lag + m }')"
        stand_still "$aim"
        if ! awk -v t="$SHOT_TIME" -v s="$1" 'BEGIN { exit !(t + 0 >= s + 0) }'; then
            echo "the show stood at $SHOT_TIME s, before $1 to $2 s: again"
            let_go
            continue
        fi
        shot_time_below "$2" && return 0
        echo "the show stood at $SHOT_TIME s, after $1 to $2 s: seeking back"
        hold_until show_time_below "$1" -- Shift_L || fail "Shift+Left did not go back before $1 s"
        let_go
    done
    return 1
}

# shot_between <start> <end> <file>: a still screenshot of a show time from
# start to end (see stand_between); sets SHOT_TIME.
shot_between() {
    stand_between "$1" "$2" || return 1
    shot "$3"
    let_go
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

# run_on_after <t>: the segment show runs on for E2E_TAIL seconds (default
# 60) of cleared frames after show time t, so that a test that a loaded
# machine made late can still stand the clock and seek back before the show
# ends; run_out skips the tail.
E2E_TAIL="${E2E_TAIL:-60}"
run_on_after() {
    printf 'ClearBuffer {\nStart %s\nEnd %s\nLayer -1000\nClear COLOR DEPTH\n}\n' "$1" \
        "$(awk -v t="$1" -v tail="$E2E_TAIL" 'BEGIN { print t + tail }')" >>"$DIR/data/effect/demo.effect"
}
# run_out: holds Shift+Right (fast forward) until the program has ended by itself.
run_out() {
    hold_until not_running -- Shift_L Right || fail "the show did not run out"
}

# lit <file>: the number of pixels that are not close to black.
lit() {
    convert "$1" -colorspace gray -threshold 12% -format "%[fx:int(mean*w*h+0.5)]" info:
}

# pinned_clock: builds $WORK/pinned_time.so, which pins time() (what the show
# seeds its random generator with) for LD_PRELOAD, so that two runs draw alike.
pinned_clock() {
    printf '#include <time.h>\ntime_t time(time_t *t) { if (t) *t = 1700000000; return 1700000000; }\n' \
        >"$WORK/pinned_time.c"
    cc -shared -fPIC -o "$WORK/pinned_time.so" "$WORK/pinned_time.c" || fail "cannot build the pinned clock"
}

# same_frames <dir> <other dir> [label]: the frames read back into both
# (t<time>.ppm) compared byte for byte; prints each that differs or was read
# in one run only, marked FAIL; sets COMPARED and DIFFERING.
COMPARED=0
DIFFERING=0
same_frames() {
    local f name
    COMPARED=0 DIFFERING=0
    for f in "$1"/t*.ppm "$2"/t*.ppm; do
        [ -e "$f" ] || continue
        name="$(basename "$f")"
        [ -e "$1/$name" ] && [ -e "$2/$name" ] || {
            echo "${3:+$3 }$name: read back in one run only  FAIL"
            DIFFERING=$((DIFFERING + 1))
            continue
        }
        [[ "$f" == "$2/"* ]] && continue
        COMPARED=$((COMPARED + 1))
        cmp -s "$f" "$2/$name" && continue
        DIFFERING=$((DIFFERING + 1))
        echo "${3:+$3 }${name%.ppm}: $(compare -metric AE "$f" "$2/$name" null: 2>&1) pixels differ  FAIL"
    done
}
