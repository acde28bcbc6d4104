#!/usr/bin/env bash
# Screenshots of the sample show at chosen show times, to look at segments
# frame by frame. The show's own scripts run with a timeline of the named
# segments only (so the show starts at the first segment's first second);
# at each time the show clock is stood still (Left held, as a viewer would),
# two frames are let through at that time and the window is grabbed into
# <out dir>/<prefix><time>.png. The show time each picture was taken at
# (the frame log's) is printed beside its name.
#   SHOW_FRAMES_CLEAR="<start> <end>"  a colour and depth clear over those
#                             show seconds, for segments that rely on the
#                             third part's clear (in the ending segment)
#   SHOW_FRAMES_EXTRA=<file>  appended to the timeline (extra effects)
#   SHOW_FRAMES_PREFIX=<text> file name prefix (default: the segment list)
#   SHOW_FRAMES_SHOW=<dir>    the show folder to copy (default <build>/show)
# Usage: show_frames.sh <build dir> <out dir> <segment[,segment...]> <time>...
#   DISPLAY must name a running X server.
set -u
BUILD="$(cd "${1:?build dir}" && pwd)"
OUT="${2:?out dir}"
SEGMENTS="${3:?segments}"
shift 3
mkdir -p "$OUT"
OUT="$(cd "$OUT" && pwd)"
. "$(dirname "$0")/demo_common.sh"

DIR="$WORK/show"
cp -r "${SHOW_FRAMES_SHOW:-$BUILD/show}" "$DIR" || fail "cannot copy the show"
: >"$DIR/data/effect/demo.effect"
for segment in ${SEGMENTS//,/ }; do
    [ -f "$DIR/data/effect/$segment.effect" ] || fail "no segment $segment"
    printf 'Include "data\\effect\\%s.effect"\n' "$segment" >>"$DIR/data/effect/demo.effect"
done
if [ -n "${SHOW_FRAMES_CLEAR:-}" ]; then
    read -r from to <<<"$SHOW_FRAMES_CLEAR"
    printf 'ClearBuffer {\nStart %s\nEnd %s\nLayer -100\nClear COLOR DEPTH\n}\n' "$from" "$to" \
        >>"$DIR/data/effect/demo.effect"
fi
[ -n "${SHOW_FRAMES_EXTRA:-}" ] && cat "$SHOW_FRAMES_EXTRA" >>"$DIR/data/effect/demo.effect"
PREFIX="${SHOW_FRAMES_PREFIX:-${SEGMENTS//,/_}_}"

# frames_at <t>: the number of logged frames at show time t (a stood clock
# still moves in the last float digits).
frames_at() {
    awk -v t="$1" 'NF == 3 { d = $2 - t; if (d < 0) d = -d; if (d < 0.0005) n++ } END { print n + 0 }' "$RUNDIR/frames.log"
}
# two_more_frames <t> <n>: two frames at t logged after the first n.
two_more_frames() { (($(frames_at "$1") >= $2 + 2)); }

# The key is pressed a little before the time, as the next frame comes later.
LEAD="${SHOW_FRAMES_LEAD:-0.1}"
start_demo "$DIR"
wait_window
wait_for 120 show_started "$DIR" || fail "the show did not start"
for t in "$@"; do
    wait_for 300 show_time_above "$(awk -v t="$t" -v l="$LEAD" 'BEGIN { print t - l }')" ||
        fail "the show did not reach $t s"
    xdotool keydown Left
    # Frames logged before the key took effect may still be in the log.
    sleep 0.3
    stood="$(show_time)"
    before="$(frames_at "$stood")"
    wait_for 60 two_more_frames "$stood" "$before" || { xdotool keyup Left; fail "the clock did not stand at $t s"; }
    shot "$OUT/$PREFIX$t.png"
    xdotool keyup Left
    echo "$PREFIX$t.png $stood s"
done
stop_demo
