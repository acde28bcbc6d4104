#!/usr/bin/env bash
# The sample show's start-up and frame figures, beside the floor of an empty
# frame (a timeline that draws nothing: swap only).
#   start-up:    from the click on "Windowed" to the first show frame
#   frame times: median, 5th and 99th percentile over the whole show
#   memory:      peak resident size beside the total size of the show's data
#   segments:    the median frame rate of every 4-second window of show
#                time, slowest first, so that a slow segment shows at once
# at 640x480 and at 1024x768. The program's frame log (DEMO_FRAME_LOG) stamps
# every show frame with the wall-clock time and its frame time. Each size
# runs on an X server of its own whose one display mode is that size, so the
# setup dialog offers it; the bench picks it and clicks "Windowed".
# The longest show frame after the first, the show time it falls at, and the
# median frame time of its 4-second window tell a hitch from a slow segment;
# every frame more than 50 ms over its window's median is counted and the
# worst are listed.
# The show runs twice per size: with Mesa's disk cache of compiled programs
# off, as the first run on a new machine, and with a warm cache (a private
# cache folder filled by a run before the measured one), as every later run.
# The run that fills the cache also shows what compiled after the loading
# screen: every program the driver compiles is a new entry in the cache
# folder, so the entries newer than the first show frame are the programs
# the show compiled, each at the show time of the frame that followed it.
# Usage: bench/startup.sh [build dir]   (needs Xvfb and xdotool)
#   STARTUP_SIZES="640x480"  the sizes to run (default: 640x480 1024x768)
#   STARTUP_CACHE="off"      the cache modes to run (default: off warm)
#   STARTUP_KEEP=<dir>       keeps each run's frame log as
#                            <dir>/frames_<size>_<cache>.txt
set -u
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="$(cd "${1:-$ROOT/build}" && pwd)"
DEMO="$BUILD/demo"
SHOW="$BUILD/show"
[ -x "$DEMO" ] || { echo "no program at $DEMO" >&2; exit 1; }
[ -f "$SHOW/setup.ini" ] || { echo "no sample show at $SHOW (build the show target)" >&2; exit 1; }
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "needs Xvfb and xdotool" >&2; exit 1; }
export DEMO_HEADLESS=1 SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" NO_AT_BRIDGE=1
export LIBGL_ALWAYS_SOFTWARE="${LIBGL_ALWAYS_SOFTWARE:-1}" GALLIUM_DRIVER="${GALLIUM_DRIVER:-llvmpipe}"
# A frame this much over its window's median is a hitch.
HITCH_MS=50

WORK="$(mktemp -d "${TMPDIR:-/tmp}/demo_bench.XXXXXX")"
PID=""
XPID=""
cleanup() {
    [ -n "$PID" ] && kill "$PID" 2>/dev/null
    [ -n "$XPID" ] && kill "$XPID" 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT

# start_x <width> <height>: an X server of that one size on a free display.
start_x() {
    local n
    for n in $(seq 90 140); do
        [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ] && continue
        Xvfb ":$n" -screen 0 "${1}x${2}x24" +extension GLX -nolisten tcp -noreset >/dev/null 2>&1 &
        XPID=$!
        export DISPLAY=":$n"
        # Ours only when its lock names it: a bench started alongside may
        # have taken the same display a moment before.
        for _ in $(seq 50); do
            [ "$(tr -d ' ' 2>/dev/null <"/tmp/.X$n-lock")" = "$XPID" ] && xdpyinfo >/dev/null 2>&1 && return 0
            kill -0 "$XPID" 2>/dev/null || break
            sleep 0.1
        done
        kill "$XPID" 2>/dev/null
        XPID=""
    done
    echo "no X server" >&2
    exit 1
}

stop_x() {
    [ -n "$XPID" ] && kill "$XPID" 2>/dev/null && wait "$XPID" 2>/dev/null
    XPID=""
}

window_of() { # <pid> <geometry>
    local id
    for id in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
        xdotool getwindowgeometry "$id" 2>/dev/null | grep -q "Geometry: $2$" && { echo "$id"; return 0; }
    done
    return 1
}

# run <show folder> <width> <height>: plays the show to its end; prints
# "startup_ms median_ms p5_ms p99_ms frames peak_kb" ("-" where unknown).
run() {
    local dir="$1" w="$2" h="$3" dialog="" start peak=0 hwm
    start_x "$w" "$h"
    rm -f "$WORK/frames.txt" "$WORK/windows.txt"
    : >"$WORK/hitches.txt"
    (cd "$dir" && DEMO_FRAME_LOG="$WORK/frames.txt" exec "$DEMO" >/dev/null 2>&1) &
    PID=$!
    for _ in $(seq 200); do dialog="$(window_of "$PID" "277x191")" && break; sleep 0.1; done
    [ -n "$dialog" ] || { echo "no setup dialog" >&2; exit 1; }
    sleep 0.5
    # The one mode the display offers: open the mode list, take its first entry.
    xdotool mousemove --window "$dialog" $(((5 + 55) * 6 / 4)) $(((15 + 7) * 13 / 8)) click 1
    sleep 0.5
    xdotool key Down key Return
    sleep 0.5
    # No --sync: it waits in vain when the pointer is already there.
    xdotool mousemove --window "$dialog" $(((128 + 25) * 6 / 4)) $(((82 + 7) * 13 / 8))
    sleep 0.2
    start="$(date +%s.%N)"
    xdotool click 1
    local sized=0 end=$((SECONDS + 400))
    while kill -0 "$PID" 2>/dev/null && ((SECONDS < end)); do
        hwm="$(awk '/VmHWM/ { print $2 }' "/proc/$PID/status" 2>/dev/null)"
        [ -n "$hwm" ] && peak="$hwm"
        ((sized)) || { window_of "$PID" "${w}x${h}" >/dev/null && sized=1; }
        sleep 0.5
    done
    kill "$PID" 2>/dev/null
    wait "$PID" 2>/dev/null
    PID=""
    stop_x
    if ((!sized)) || [ ! -s "$WORK/frames.txt" ]; then
        echo "- - - - - $peak - - -"
        return
    fi
    # The median frame rate of each 4-second window of show time, slowest first.
    awk 'NR > 1 && $3 > 0 { w = int($2 / 4); if (w * 4 > $2) w -= 1; print w * 4, 1 / $3 }' "$WORK/frames.txt" \
        | sort -k1,1n -k2,2g | awk '
            function flush() { if (n) printf "%d %.1f %d\n", from, (n % 2 ? f[(n + 1) / 2] : (f[n / 2] + f[n / 2 + 1]) / 2), n }
            $1 != from && NR > 1 { flush(); n = 0 }
            { from = $1; f[++n] = $2 }
            END { flush() }' | sort -k2,2g >"$WORK/windows.txt"
    # Frames after the first more than HITCH_MS over their window's median:
    # "count worst-list" (each "show time:ms/median").
    awk -v over=$HITCH_MS 'NR == FNR { median[$1] = 1000 / $2; next }
        FNR > 2 { w = int($2 / 4); if (w * 4 > $2) w -= 1; w *= 4
            if ((w in median) && $3 * 1000 > median[w] + over) printf "%.1f %.3f %.1f\n", $3 * 1000, $2, median[w] }' \
        "$WORK/windows.txt" "$WORK/frames.txt" | sort -k1,1gr >"$WORK/hitches.txt"
    # Frame times in milliseconds, the first frame (which follows loading) left out.
    awk -v start="$start" 'NR == 1 { printf "%.0f\n", ($1 - start) * 1000 } NR > 1 { print $3 * 1000 }' \
        "$WORK/frames.txt" >"$WORK/times.txt"
    local startup longest
    startup="$(head -n 1 "$WORK/times.txt")"
    # The longest frame after the first: its time, its show time, its window's median.
    longest="$(awk 'NR > 2 && $3 > m { m = $3; at = $2 } END { if (m) printf "%.1f %.3f", m * 1000, at; else printf "- -" }' "$WORK/frames.txt")"
    longest="$longest $(awk -v at="${longest#* }" '
        $1 <= at && at < $1 + 4 { printf "%.1f", 1000 / $2; found = 1 } END { if (!found) printf "-" }' "$WORK/windows.txt")"
    tail -n +2 "$WORK/times.txt" | sort -g | awk -v s="$startup" -v kb="$peak" -v l="$longest" '
        { t[NR] = $1 }
        function at(q) { i = int(q * (NR - 1)) + 1; return t[i] }
        END {
            if (NR == 0) { printf "%s - - - 0 %s %s\n", s, kb, l; exit }
            printf "%s %.2f %.2f %.2f %d %s %s\n", s, at(0.5), at(0.05), at(0.99), NR, kb, l
        }'
}

# compiled_in_show <cache folder> <frame log>: "count show-times..." of the
# cache entries written after the first show frame.
compiled_in_show() {
    local first
    first="$(awk 'NR == 1 { print $1 }' "$2")"
    [ -n "$first" ] || { echo "-"; return; }
    find "$1" -type f ! -name index -newermt "@$first" -printf '%T@\n' 2>/dev/null | sort -g | awk '
        NR == FNR { wall[++n] = $1; show[n] = $2; next }
        { i = 1; while (i < n && wall[i] < $1) i++; times = times sprintf(" %.2f", show[i]); count++ }
        END { printf "%d%s\n", count, times }' "$2" -
}

# The floor: a timeline of one effect that draws nothing, for 12 seconds.
FLOOR="$WORK/floor"
mkdir -p "$FLOOR/data/shader" "$FLOOR/data/effect" "$FLOOR/data/art"
printf 'Title "Floor"\n' >"$FLOOR/setup.ini"
printf '; nothing\n' >"$FLOOR/data/shader/demo.shader"
printf 'ChangeViewport {\n\tStart 0\n\tEnd 12\n}\n' >"$FLOOR/data/effect/demo.effect"
cp "$SHOW/data/art/demo_loading.jpg" "$FLOOR/data/art/" 2>/dev/null
cp -r "$SHOW" "$WORK/show"
DATA_KB=$(( $(du -sb "$SHOW" | cut -f1) / 1024 ))

for size in ${STARTUP_SIZES:-640x480 1024x768}; do
    W="${size%x*}"
    H="${size#*x}"
    MODES=()
    for cache in ${STARTUP_CACHE:-off warm}; do
        case "$cache" in
        off) export MESA_SHADER_CACHE_DISABLE=true ;;
        warm)
            export MESA_SHADER_CACHE_DISABLE=false MESA_SHADER_CACHE_DIR="$WORK/cache_$size"
            rm -rf "$MESA_SHADER_CACHE_DIR"
            run "$WORK/show" "$W" "$H" >/dev/null
            compiled_in_show "$MESA_SHADER_CACHE_DIR" "$WORK/frames.txt" >"$WORK/compiled_$size.txt"
            ;;
        *) echo "unknown cache mode $cache (off or warm)" >&2; exit 1 ;;
        esac
        MODES+=("$cache")
        echo "$(run "$WORK/show" "$W" "$H")" >"$WORK/figures_$cache.txt"
        cp "$WORK/windows.txt" "$WORK/windows_$cache.txt" 2>/dev/null || : >"$WORK/windows_$cache.txt"
        cp "$WORK/hitches.txt" "$WORK/hitches_$cache.txt" 2>/dev/null || : >"$WORK/hitches_$cache.txt"
        if [ -n "${STARTUP_KEEP:-}" ]; then
            mkdir -p "$STARTUP_KEEP" && cp "$WORK/frames.txt" "$STARTUP_KEEP/frames_${size}_$cache.txt" 2>/dev/null
        fi
    done
    export MESA_SHADER_CACHE_DISABLE=true
    run "$FLOOR" "$W" "$H" >"$WORK/figures_floor.txt"
    # row <label> <field>: the field of every mode's figures and the floor's.
    row() {
        local m line
        line="$(printf '%-40s' "$1")"
        for m in "${MODES[@]}" floor; do
            line+="$(printf ' %14s' "$(awk -v f="$2" '{ print $f }' "$WORK/figures_$m.txt")")"
        done
        echo "$line"
    }
    header="$(printf '\n%-40s' "$size, windowed")"
    for m in "${MODES[@]}"; do header+="$(printf ' %14s' "show, cache $m")"; done
    echo "$header$(printf ' %14s' "empty frame")"
    row "start-up to first show frame (ms)" 1
    row "frame time, median (ms)" 2
    row "frame time, 5th percentile (ms)" 3
    row "frame time, 99th percentile (ms)" 4
    row "frames" 5
    row "peak resident memory (KiB)" 6
    row "longest show frame (ms)" 7
    row "at show time (s)" 8
    row "its window's median frame (ms)" 9
    if [ -s "$WORK/compiled_$size.txt" ]; then
        read -r count times <"$WORK/compiled_$size.txt"
        printf '\n%s: programs compiled after the loading screen (cache entries newer than the first show frame): %s%s\n' \
            "$size" "$count" "${times:+, at show times $times s}"
    fi
    for m in "${MODES[@]}"; do
        printf '\n%s, cache %s: %d frames more than %d ms over their window'"'"'s median' \
            "$size" "$m" "$(wc -l <"$WORK/hitches_$m.txt")" "$HITCH_MS"
        awk 'NR <= 8 { printf "%s %.1f ms at %s s (median %s)", NR == 1 ? ":" : ",", $1, $2, $3 } END { print "" }' \
            "$WORK/hitches_$m.txt"
        printf '\n%s, sample show (cache %s) by 4-second window of show time, slowest first\n' "$size" "$m"
        printf '%-16s %12s %8s\n' "show time (s)" "median fps" "frames"
        awk '{ printf "%-16s %12s %8s\n", $1 "-" $1 + 4, $2, $3 }' "$WORK/windows_$m.txt"
    done
done
printf '\n%-40s %12s\n' "show data on disk (KiB)" "$DATA_KB"
