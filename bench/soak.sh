#!/usr/bin/env bash
# Soak: plays the sample show for MINUTES under a virtual display, pressing
# the seek keys at random (seeded) and sending it back to its start near its
# end, so one process plays the whole soak (one that ends anyway is started
# again and counted). Samples the resident memory every second and counts
# the OpenGL error lines of the log. Prints the memory at the first and the last minute, the
# largest one-second rise after start-up, the OpenGL error count, and how
# many shows ended without status 0 (crashes). Fails on an error or a crash.
# Usage: bench/soak.sh MINUTES [build dir]   (SOAK_SEED, default 1, seeds the keys)
set -u
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
MINUTES="${1:?minutes}"
BUILD="$(cd "${2:-$ROOT/build}" && pwd)"
[ -f "$BUILD/show/setup.ini" ] || { echo "no sample show in $BUILD/show (build the show target)" >&2; exit 1; }
. "$ROOT/scripts/deps.sh"
demo_start_display
trap demo_stop_display EXIT
export LIBGL_ALWAYS_SOFTWARE=1 GALLIUM_DRIVER=llvmpipe SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
# Rendering speed is not measured here: llvmpipe keeps to a few threads.
export LP_NUM_THREADS="${LP_NUM_THREADS:-2}"
. "$ROOT/tests/e2e/demo_common.sh"
trap 'cleanup; demo_stop_display' EXIT

RANDOM="${SOAK_SEED:-1}"
SHOW="$WORK/show"
cp -r "$BUILD/show" "$SHOW"
SAMPLES="$WORK/rss"          # seconds since the soak began, process, kB
: >"$SAMPLES"
GL_ERRORS=0
STARTS=0
CRASHES=0
# The show's length in whole seconds, from its music (16-bit stereo at 44.1 kHz).
SHOW_END=$((($(stat -c %s "$SHOW/data/music.wav") - 44) / 176400))
BEGIN=$SECONDS
END=$((SECONDS + MINUTES * 60))

gl_errors_of_run() {
    grep -cE " GL_(INVALID_ENUM|INVALID_VALUE|INVALID_OPERATION|STACK_OVERFLOW|STACK_UNDERFLOW|OUT_OF_MEMORY) - | - UNKNOWN OPENGL ERROR ENUM" \
        "$SHOW/application.log" 2>/dev/null
}

# A show ended: its status and its log's error lines.
end_of_run() {
    wait "$PID"
    local status=$?
    PID=""
    [ "$status" -eq 0 ] || { CRASHES=$((CRASHES + 1)); echo "soak: show $STARTS ended with status $status" >&2; }
    GL_ERRORS=$((GL_ERRORS + $(gl_errors_of_run)))
}

# Samples the show's resident memory once a second while it runs.
sample_memory() {
    local pid="$1" kb
    while kb="$(sed -n 's/^VmRSS:[[:space:]]*\([0-9]*\) kB/\1/p' "/proc/$pid/status" 2>/dev/null)" && [ -n "$kb" ]; do
        echo "$((SECONDS - BEGIN)) $STARTS $kb" >>"$SAMPLES"
        sleep 1
    done
}

# The soak's time is up: Escape ends the show as a user would.
stop_gently() {
    focus
    xdotool key Escape
    wait_until 20 not_running || fail "Escape did not end the show"
}

# One random action: a seek key held for a moment, or none. Near the end
# the show is sent back to its start, so one show runs through again and
# again; the fast forward (up to 70 s of show time) is kept well before the
# end, so it never runs the show out.
press_random() {
    if show_time_above $((SHOW_END - 20)); then
        hold_until show_time_below 5 -- Shift_L Left
        return
    fi
    local roll=$((RANDOM % 100)) ms=$((200 + RANDOM % 1200))
    local seconds
    seconds="$(printf '0.%03d' "$((ms % 1000))")"
    [ "$ms" -ge 1000 ] && seconds="1.$(printf '%03d' $((ms - 1000)))"
    if ((roll < 30)); then
        sleep "$seconds"
    elif ((roll < 50)); then
        hold "$seconds" Right
    elif ((roll < 58)); then
        if show_time_below $((SHOW_END - 80)); then
            hold "$seconds" Shift_L Right
        else
            hold "$seconds" Right
        fi
    elif ((roll < 80)); then
        hold "$seconds" Left
    else
        hold "$seconds" Shift_L Left
    fi
}

while ((SECONDS < END)); do
    STARTS=$((STARTS + 1))
    rm -f "$SHOW/application.log" "$SHOW/frames.log"
    start_demo "$SHOW"
    wait_window
    sample_memory "$PID" &
    SAMPLER=$!
    while running "$PID" && ((SECONDS < END)); do
        press_random
    done
    if running "$PID"; then
        stop_gently
    else
        echo "soak: show $STARTS ended by itself at show time $(show_time) s" >&2
    fi
    end_of_run
    wait "$SAMPLER"
done

# Memory at the end of the first minute of the soak and at its end; the
# growth within the longest show, from the end of its first minute (start-up
# loads the data) to its last sample; the largest rise within one show after
# its first 10 s.
awk -v minutes="$MINUTES" -v errors="$GL_ERRORS" -v starts="$STARTS" -v crashes="$CRASHES" '
    { t = $1; run = $2; kb = $3
      if (!(run in first)) first[run] = t
      if (t - first[run] <= 60) settled[run] = kb
      last[run] = kb; lastT[run] = t
      if (t < 60) firstMinute = kb
      lastMinute = kb
      if (run == lastRun && t - first[run] >= 10 && kb - lastKb > step) step = kb - lastKb
      lastRun = run; lastKb = kb }
    END {
      for (r in first) if (longest == "" || lastT[r] - first[r] > lastT[longest] - first[longest]) longest = r
      printf "soak: %d min, %d shows started, %d crashes\n", minutes, starts, crashes
      printf "memory: first minute %.1f MB, last minute %.1f MB (%+.1f MB), largest step %.1f MB\n",
          firstMinute / 1024, lastMinute / 1024, (lastMinute - firstMinute) / 1024, step / 1024
      printf "longest show: %.1f min, %.1f MB after its first minute, %.1f MB at its end (%+.1f MB)\n",
          (lastT[longest] - first[longest]) / 60, settled[longest] / 1024, last[longest] / 1024,
          (last[longest] - settled[longest]) / 1024
      printf "OpenGL errors: %d\n", errors
    }' "$SAMPLES"
[ "$GL_ERRORS" -eq 0 ] && [ "$CRASHES" -eq 0 ]
