#!/usr/bin/env bash
# The sample show's start-up and frame figures, beside the floor of an empty
# frame (a timeline that draws nothing: swap only).
#   start-up:   from the click on "Windowed" to the first show frame
#   frame rate: show frames per second over the first 10 show seconds, 640x480
#   memory:     peak resident size beside the total size of the show's data
# A small preloaded library stamps every buffer swap and notes whether the
# main loop polled for events since the previous one: the loading screen's
# swaps come without polling, the show's frames with it.
# Usage: bench/startup.sh [build dir]   (DISPLAY must name a running X server)
set -u
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="$(cd "${1:-$ROOT/build}" && pwd)"
DEMO="$BUILD/demo"
SHOW="$BUILD/show"
[ -x "$DEMO" ] || { echo "no program at $DEMO" >&2; exit 1; }
[ -f "$SHOW/setup.ini" ] || { echo "no sample show at $SHOW (build the show target)" >&2; exit 1; }
[ -n "${DISPLAY:-}" ] || { echo "DISPLAY is not set" >&2; exit 1; }
export DEMO_HEADLESS=1 SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}" NO_AT_BRIDGE=1

WORK="$(mktemp -d "${TMPDIR:-/tmp}/demo_bench.XXXXXX")"
PID=""
trap '[ -n "$PID" ] && kill "$PID" 2>/dev/null; rm -rf "$WORK"' EXIT

cat >"$WORK/swaps.c" <<'C'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static FILE* out;
static int polled;

static double now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_REALTIME, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

int SDL_PollEvent(void* event)
{
    static int (*real)(void*);
    if (!real)
        real = (int (*)(void*))dlsym(RTLD_NEXT, "SDL_PollEvent");
    polled = 1;
    return real(event);
}

void SDL_GL_SwapWindow(void* window)
{
    static void (*real)(void*);
    if (!real)
        real = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    real(window);
    if (!out && getenv("BENCH_SWAPS"))
        out = fopen(getenv("BENCH_SWAPS"), "w");
    if (out) {
        fprintf(out, "%.6f %d\n", now(), polled);
        fflush(out);
    }
    polled = 0;
}
C
cc -shared -fPIC -O2 -o "$WORK/swaps.so" "$WORK/swaps.c" -ldl || { echo "cannot build the swap stamp library" >&2; exit 1; }

window_of() { # <pid> <geometry>
    local id
    for id in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
        xdotool getwindowgeometry "$id" 2>/dev/null | grep -q "Geometry: $2$" && { echo "$id"; return 0; }
    done
    return 1
}

# run <show folder> <seconds of show>: prints "startup_ms fps peak_kb"
run() {
    local dir="$1" seconds="$2" dialog="" win="" start peak=0 hwm
    rm -f "$WORK/swaps.txt"
    (cd "$dir" && BENCH_SWAPS="$WORK/swaps.txt" LD_PRELOAD="$WORK/swaps.so" exec "$DEMO" >/dev/null 2>&1) &
    PID=$!
    for _ in $(seq 200); do dialog="$(window_of "$PID" "277x191")" && break; sleep 0.1; done
    [ -n "$dialog" ] || { echo "no setup dialog" >&2; exit 1; }
    sleep 0.5
    # No --sync: it waits in vain when the pointer is already there.
    xdotool mousemove --window "$dialog" $(((128 + 25) * 6 / 4)) $(((82 + 7) * 13 / 8))
    sleep 0.2
    start="$(date +%s.%N)"
    xdotool click 1
    local end=$((SECONDS + seconds + 60))
    while kill -0 "$PID" 2>/dev/null && ((SECONDS < end)); do
        hwm="$(awk '/VmHWM/ { print $2 }' "/proc/$PID/status" 2>/dev/null)"
        [ -n "$hwm" ] && peak="$hwm"
        # Enough show frames: close the window.
        if [ -f "$WORK/swaps.txt" ] && awk -v s="$seconds" '
                $2 == 1 && n > 0 && !first { first = $1 } $2 == 0 { n++ } first && $1 - first > s + 0.5 { done = 1 }
                END { exit !done }' "$WORK/swaps.txt"; then
            win="$(window_of "$PID" "640x480")" && { xdotool windowfocus --sync "$win" 2>/dev/null; xdotool key Escape; }
        fi
        sleep 0.2
    done
    kill "$PID" 2>/dev/null
    wait "$PID" 2>/dev/null
    PID=""
    # The first show frame: the first swap after a poll that follows loading swaps.
    awk -v start="$start" -v s="$seconds" '
        $2 == 0 { loading++ }
        $2 == 1 && loading > 0 && !first { first = $1 }
        first && $1 - first <= s { frames++ }
        END {
            if (!first) { print "- - -"; exit }
            printf "%.0f %.1f", (first - start) * 1000, frames / s
        }' "$WORK/swaps.txt"
    echo " $peak"
}

# The floor: a timeline of one effect that draws nothing, for 10 seconds.
FLOOR="$WORK/floor"
mkdir -p "$FLOOR/data/shader" "$FLOOR/data/effect" "$FLOOR/data/art"
printf 'Title "Floor"\n' >"$FLOOR/setup.ini"
printf '; nothing\n' >"$FLOOR/data/shader/demo.shader"
printf 'ChangeViewport {\n\tStart 0\n\tEnd 12\n}\n' >"$FLOOR/data/effect/demo.effect"
cp "$SHOW/data/art/demo_loading.jpg" "$FLOOR/data/art/" 2>/dev/null

cp -r "$SHOW" "$WORK/show"
read -r SHOW_MS SHOW_FPS SHOW_KB <<<"$(run "$WORK/show" 10)"
read -r FLOOR_MS FLOOR_FPS FLOOR_KB <<<"$(run "$FLOOR" 10)"
DATA_KB=$(( $(du -sb "$SHOW" | cut -f1) / 1024 ))

printf '%-34s %12s %12s\n' "" "sample show" "empty frame"
printf '%-34s %12s %12s\n' "start-up to first show frame (ms)" "$SHOW_MS" "$FLOOR_MS"
printf '%-34s %12s %12s\n' "frames per second, first 10 s" "$SHOW_FPS" "$FLOOR_FPS"
printf '%-34s %12s %12s\n' "peak resident memory (KiB)" "$SHOW_KB" "$FLOOR_KB"
printf '%-34s %12s\n' "show data on disk (KiB)" "$DATA_KB"
