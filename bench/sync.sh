#!/usr/bin/env bash
# The music heard against the show clock. A private PulseAudio server with a
# null sink plays the sample show's music (SDL's pulseaudio driver); the
# sink's monitor is recorded, each block stamped with the wall clock as it
# arrives, and matched sample by sample against the music file. The show
# time of each moment comes from the program's frame log (DEMO_FRAME_LOG).
# Prints the offset, music heard minus show time, in ms at 5, 20, 40, 60 and
# 70 s of show time, each the median over the second around it: a plain run;
# a run with a seek (Right held from 8 s until the show passes 9 s, so it
# lands before 20 s even when the key-up comes late); a run with a stall (the
# program stopped for 60 ms at 30 s, so the device runs dry); a run under
# CPU load (one busy loop per core).
# The floor is the sink's own clock: its drift against the wall clock (in
# ppm, from the stamps) is what a player that keeps time shows from the
# moment it positioned the music; each run's second line is the offset less
# that drift.
# Usage: bench/sync.sh [build dir [runs...]]
#   runs: plain seek stall load (all by default); a virtual display is
#   started when DISPLAY is unset.
set -u
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="$(cd "${1:-$ROOT/build}" && pwd)"
shift
RUNS="${*:-plain seek stall load}"
SHOW="$BUILD/show"
[ -f "$SHOW/setup.ini" ] || { echo "no sample show at $SHOW (build the show target)" >&2; exit 1; }
MUSIC="$SHOW/$(sed -n 's/^Music *"\(.*\)".*/\1/p' "$SHOW/setup.ini" | tr '\\' '/')"
[ -f "$MUSIC" ] || { echo "no music at $MUSIC" >&2; exit 1; }

DEMO_ROOT="$ROOT"
. "$ROOT/scripts/deps.sh"
demo_install_packages pulseaudio pulseaudio-utils xvfb xauth xdotool imagemagick || exit 1
demo_start_display || exit 1

# The end-to-end helpers: start_demo, wait_window, show_time, stop_demo, fail.
. "$ROOT/tests/e2e/demo_common.sh"
BENCH_PIDS=()
bench_cleanup() {
    local pid
    for pid in "${BENCH_PIDS[@]}"; do
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    done
    cleanup
    demo_stop_display
}
trap bench_cleanup EXIT

# ---- the private sound server: a null sink, a socket in the scratch folder ----
PULSE="$WORK/pulse"
mkdir -p "$PULSE/run" "$PULSE/state"
cat >"$PULSE/default.pa" <<PA
load-module module-null-sink sink_name=bench format=s16le rate=44100 channels=2
load-module module-native-protocol-unix socket=$PULSE/native auth-anonymous=1
set-default-sink bench
PA
export PULSE_RUNTIME_PATH="$PULSE/run" PULSE_STATE_PATH="$PULSE/state" PULSE_SERVER="unix:$PULSE/native"
export PULSE_CLIENTCONFIG="$PULSE/client.conf"
printf 'autospawn = no\n' >"$PULSE/client.conf"
pulseaudio -n -F "$PULSE/default.pa" --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
    --log-target=file:"$PULSE/log" >/dev/null 2>&1 &
PULSE_PID=$!
BENCH_PIDS+=("$PULSE_PID")
wait_for 20 pactl info >/dev/null 2>&1 || { cat "$PULSE/log" >&2; fail "the sound server did not start"; }

cat >"$WORK/sync.c" <<'C'
/* stamp <raw> <stamps>: copies standard input to raw, noting after each
 *   block read the wall-clock time and the bytes so far.
 * match <music.wav> <raw> <stamps> <frames.log> <sink latency> <show time>...:
 *   prints the offset in ms of the music heard at each show time ("-" where
 *   nothing matches) and the sink's drift in ppm; then the offsets less it. */
#define _GNU_SOURCE
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#define RATE 44100.0
#define MATCH 2048   /* frames compared */
#define SEARCH 0.2   /* seconds searched on either side */

static int stamp(const char* raw, const char* stamps)
{
    FILE* out = fopen(raw, "wb");
    FILE* log = fopen(stamps, "w");
    if (!out || !log)
        return 1;
    static char buffer[1 << 16];
    unsigned long long total = 0;
    ssize_t n;
    while ((n = read(0, buffer, sizeof buffer)) > 0) {
        struct timespec t;
        clock_gettime(CLOCK_REALTIME, &t);
        fwrite(buffer, 1, (size_t)n, out);
        total += (unsigned long long)n;
        fprintf(log, "%.6f %llu\n", t.tv_sec + t.tv_nsec * 1e-9, total);
    }
    fclose(out);
    fclose(log);
    return 0;
}

/* Stereo 16-bit frames of a raw file, or of a WAV file's data chunk. */
static int16_t* frames(const char* path, int wav, size_t* count)
{
    FILE* f = fopen(path, "rb");
    if (!f)
        return NULL;
    fseek(f, 0, SEEK_END);
    size_t size = (size_t)ftell(f);
    fseek(f, 0, SEEK_SET);
    unsigned char* bytes = malloc(size + 1);
    size_t got = bytes ? fread(bytes, 1, size, f) : 0;
    fclose(f);
    if (got != size)
        return NULL;
    size_t start = 0, length = size;
    if (wav) {
        length = 0;
        for (size_t at = 12; at + 8 <= size;) {
            size_t chunk = bytes[at + 4] | bytes[at + 5] << 8 | bytes[at + 6] << 16 | (size_t)bytes[at + 7] << 24;
            if (!memcmp(bytes + at, "data", 4)) {
                start = at + 8;
                length = chunk < size - start ? chunk : size - start;
                break;
            }
            at += 8 + chunk + (chunk & 1);
        }
    }
    *count = length / 4;
    int16_t* values = malloc(*count * 4 + 4);
    memcpy(values, bytes + start, *count * 4);
    free(bytes);
    return values;
}

static long difference(const int16_t* a, const int16_t* b, long limit)
{
    long sum = 0;
    for (int i = 0; i < 2 * MATCH && sum <= limit; ++i)
        sum += labs((long)a[i] - b[i]);
    return sum;
}

static int byValue(const void* a, const void* b)
{
    double x = *(const double*)a, y = *(const double*)b;
    return (x > y) - (x < y);
}

static double median(double* values, int count)
{
    qsort(values, (size_t)count, sizeof *values, byValue);
    return count % 2 ? values[count / 2] : (values[count / 2 - 1] + values[count / 2]) / 2;
}

static int match(int argc, char** argv)
{
    size_t musicCount, heardCount;
    int16_t* music = frames(argv[2], 1, &musicCount);
    int16_t* heard = frames(argv[3], 0, &heardCount);
    FILE* stamps = fopen(argv[4], "r");
    FILE* log = fopen(argv[5], "r");
    if (!music || !heard || !stamps || !log)
        return 1;

    /* Each block's arrival less the time of the frames before its end: the
       wall time of the recording's first frame, plus the block's delay. */
    size_t blocks = 0, room = 1 << 16;
    double* arrival = malloc(room * sizeof *arrival);
    double* start = malloc(room * sizeof *start);
    double t;
    unsigned long long bytes;
    while (fscanf(stamps, "%lf %llu", &t, &bytes) == 2) {
        if (blocks == room) {
            room *= 2;
            arrival = realloc(arrival, room * sizeof *arrival);
            start = realloc(start, room * sizeof *start);
        }
        arrival[blocks] = t;
        start[blocks] = t - bytes / 4 / RATE;
        ++blocks;
    }
    /* The sink keeps its own clock: the drift of the least start per
       second of arrival against the wall clock, fitted by least squares. */
    double sx = 0, sy = 0, sxx = 0, sxy = 0, binLeast = INFINITY;
    int bins = 0;
    long bin = blocks ? (long)floor(arrival[0]) : 0;
    for (size_t b = 0; b <= blocks; ++b) {
        if (b == blocks || (long)floor(arrival[b]) != bin) {
            if (isfinite(binLeast)) {
                double x = bin - arrival[0];
                sx += x, sy += binLeast, sxx += x * x, sxy += x * binLeast, ++bins;
            }
            if (b == blocks)
                break;
            bin = (long)floor(arrival[b]);
            binLeast = INFINITY;
        }
        binLeast = start[b] < binLeast ? start[b] : binLeast;
    }
    const double slope = bins > 1 ? (bins * sxy - sx * sy) / (bins * sxx - sx * sx) : 0.0;
    double corrected[64];
    int moments = 0;

    size_t n = 0, capacity = 1 << 16;
    double* wall = malloc(capacity * sizeof *wall);
    double* show = malloc(capacity * sizeof *show);
    double w, s, dt;
    while (fscanf(log, "%lf %lf %lf", &w, &s, &dt) == 3) {
        if (n == capacity) {
            capacity *= 2;
            wall = realloc(wall, capacity * sizeof *wall);
            show = realloc(show, capacity * sizeof *show);
        }
        wall[n] = w;
        show[n] = s;
        ++n;
    }

    /* The sink renders up to its latency ahead of the time a frame is
       played, and a block arrives once its last frame is rendered. */
    const double ahead = atof(argv[6]);
    for (int a = 7; a < argc && moments < 64; ++a, ++moments) {
        /* The median over eleven moments in the second around, of those
           that match exactly where enough do. */
        double found[11], drifted[11];
        int exactCount = 0, all = 0;
        double foundExact[11], driftedExact[11];
        for (int j = 0; j < 11; ++j) {
            const double T = atof(argv[a]) + (j - 5) * 0.1;
            /* The first frame pair that runs through T at the clock's own pace. */
            double at = NAN, positioned = n ? wall[0] : 0.0;
            for (size_t k = 0; k + 1 < n; ++k) {
                double step = show[k + 1] - show[k], real = wall[k + 1] - wall[k];
                if (fabs(step - real) >= 0.002) {
                    positioned = wall[k + 1]; /* a seek: the music was positioned anew */
                    continue;
                }
                if (show[k] <= T && T < show[k + 1]) {
                    at = wall[k] + (T - show[k]);
                    break;
                }
            }
            /* The least delay over the blocks of the seconds around, less the
               sink's drift. */
            double t0 = INFINITY;
            for (size_t b = 0; !isnan(at) && b < blocks; ++b) {
                if (fabs(arrival[b] - at) > 3.0)
                    continue;
                double here = start[b] + slope * (at - arrival[b]) + ahead;
                t0 = here < t0 ? here : t0;
            }
            long i = isnan(at) || !isfinite(t0) ? -1 : lround((at - t0) * RATE);
            if (i < 0 || (size_t)i + MATCH > heardCount) {
                continue;
            }
            const double showAt = T + (t0 + i / RATE - at);
            const int16_t* window = heard + 2 * i;
            int loud = 0;
            for (int k = 0; k < 2 * MATCH; ++k)
                loud |= window[k] != 0;
            long expected = lround(showAt * RATE), from = expected - lround(SEARCH * RATE), to = expected + lround(SEARCH * RATE);
            if (from < 0)
                from = 0;
            if (to > (long)(musicCount - MATCH))
                to = (long)(musicCount - MATCH);
            long best = -1, bestDifference = -1;
            int exact = 0;
            for (long m = from; loud && m <= to; ++m) {
                long d = difference(window, music + 2 * m, bestDifference < 0 ? 0x7fffffffL : bestDifference);
                if (d == 0)
                    ++exact;
                if (bestDifference < 0 || d < bestDifference || (d == bestDifference && labs(m - expected) < labs(best - expected))) {
                    best = m;
                    bestDifference = d;
                }
            }
            if (best < 0) {
                continue;
            }
            const double offset = best / RATE - showAt;
            found[all] = offset;
            drifted[all++] = offset + slope * (at - positioned);
            if (exact == 1) {
                foundExact[exactCount] = offset;
                driftedExact[exactCount++] = offset + slope * (at - positioned);
            }
        }
        corrected[moments] = NAN;
        if (all == 0) {
            printf(" %8s", "-");
            continue;
        }
        const int useExact = exactCount >= 6;
        corrected[moments] = median(useExact ? driftedExact : drifted, useExact ? exactCount : all);
        printf(" %7.1f%s", median(useExact ? foundExact : found, useExact ? exactCount : all) * 1000.0, useExact ? " " : "~");
    }
    printf(" %+8.0f\n%-22s", -slope * 1e6, "  less the sink's drift");
    for (int m = 0; m < moments; ++m)
        if (isnan(corrected[m]))
            printf(" %8s", "-");
        else
            printf(" %7.1f ", corrected[m] * 1000.0);
    printf("\n");
    return 0;
}

int main(int argc, char** argv)
{
    if (argc == 4 && !strcmp(argv[1], "stamp"))
        return stamp(argv[2], argv[3]);
    if (argc >= 7 && !strcmp(argv[1], "match"))
        return match(argc, argv);
    fprintf(stderr, "usage: sync stamp <raw> <stamps> | match <music.wav> <raw> <stamps> <frames.log> <sink latency> <show time>...\n");
    return 2;
}
C
cc -O2 -o "$WORK/sync" "$WORK/sync.c" -lm || fail "cannot build the matcher"

TIMES="5 20 40 60 70"
LOAD_PIDS=()

# measure <name> <what to do while it plays>: one run of the show, one line of figures.
measure() {
    local name="$1" action="$2" dir="$WORK/$1" parec_pid stamp_pid
    cp -r "$SHOW" "$dir" || fail "$name: cannot copy the show"
    mkfifo "$dir/monitor"
    "$WORK/sync" stamp "$dir/heard.raw" "$dir/stamps.txt" <"$dir/monitor" &
    stamp_pid=$!
    parec -d bench.monitor --raw --format=s16le --rate=44100 --channels=2 --latency-msec=1 >"$dir/monitor" &
    parec_pid=$!
    BENCH_PIDS+=("$stamp_pid" "$parec_pid")

    SDL_AUDIODRIVER=pulseaudio start_demo "$dir"
    wait_window
    case "$action" in
        seek)
            wait_for 60 show_time_above 8 || fail "$name: the show did not reach 8 s"
            hold_until show_time_above 9 -- Right || fail "$name: the seek did not reach 9 s" ;;
        stall)
            wait_for 60 show_time_above 30 || fail "$name: the show did not reach 30 s"
            kill -STOP "$PID"
            sleep 0.06
            kill -CONT "$PID" ;;
    esac
    wait_for 120 show_time_above 71 || fail "$name: the show did not reach 71 s"
    # The sink's latency as configured while the show plays, in seconds.
    local ahead
    ahead="$(pactl list sinks | sed -n 's/.*Latency: .*configured \([0-9]*\) usec.*/\1/p' | head -1)"
    stop_demo
    kill "$parec_pid" 2>/dev/null
    wait "$parec_pid" 2>/dev/null
    wait "$stamp_pid" 2>/dev/null
    grep -q "MESSAGEBOX" "$dir/stderr" && fail "$name: $(grep MESSAGEBOX "$dir/stderr" | head -1)"
    printf '%-22s' "$name (sink $((${ahead:-0} / 1000)) ms)"
    "$WORK/sync" match "$MUSIC" "$dir/heard.raw" "$dir/stamps.txt" "$dir/frames.log" \
        "$(awk -v u="${ahead:-0}" 'BEGIN { print u / 1e6 }')" $TIMES
}

printf '%-22s' "offset (ms) at show s"
for t in $TIMES; do printf ' %8s' "$t"; done
printf ' %8s\n' "sink ppm"
for run in $RUNS; do
    case "$run" in
        plain | seek | stall) measure "$run" "$run" ;;
        load)
            for _ in $(seq "$(nproc)"); do
                (while :; do :; done) &
                LOAD_PIDS+=($!)
            done
            BENCH_PIDS+=("${LOAD_PIDS[@]}")
            measure "cpu load" none
            for pid in "${LOAD_PIDS[@]}"; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done
            LOAD_PIDS=() ;;
        *) fail "unknown run $run (plain, seek, stall, load)" ;;
    esac
done
echo "(sink ppm: the null sink's own clock against the wall clock, the floor: a player"
echo " that keeps time drifts by it from where the music was positioned;"
echo " each figure the median over the second around it; '~': fewer than six of the"
echo " eleven moments matched exactly, the median of the nearest matches then)"
