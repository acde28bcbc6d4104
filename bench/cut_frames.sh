#!/usr/bin/env bash
# The sample show's frames round every cut of its timeline, read back just
# before each swap (build/bench/frame_grab.so, loaded into the program), on
# a show clock that moves 1/60 s per frame so that every run gives the same
# frames (the clock runs fast between the cuts).
#   cuts:  for every start of an effect on a visible layer (0 and up), the
#          change from the segment's first frame to its second (1>2) and from
#          its second to its third (2>3), as multiples of the segment's usual
#          frame-to-frame change (the median over its next 15 frames); at a
#          step above 1/60 s, as multiples of the change between the same
#          show times in a run at 1/60 s instead; "FAIL" marks a multiple
#          above 1.5 (a first frame drawn unlike the rest)
#   trail: the fraction of each frame's pixels in 121-122 s that the small
#          ring's zoom trail covers (the frame against the same frame of the
#          show without the trail): the largest, the mean, and the frames
#          covered (90 % and more); and the largest fraction of a frame's
#          pixels strongly green (green above red and blue by more than 48
#          of 255), "FAIL" above 1 %
#   words: the largest fraction of the closing words' box (their lit pixels
#          and a margin round them) in 184.5-192 s that the other nodes of
#          their scene light (the words drawn alone against the frames of
#          the show without them, both without the closing fade); "FAIL"
#          when anything lights it
# at 640x480.
#   CUT_FRAMES_STEP=<s>    the clock's step per frame over the whole show
#                          (default 1/60 s; 0.25 plays it at 4 frames a second)
#   CUT_FRAMES_HOLD=<s>    the frame before every cut is held s seconds (the
#                          first frame at or after the cut less s), as when
#                          that frame comes late; a cut whose held frame
#                          would fall among the frames read of the cut before
#                          is held in a play of its own
#   CUT_FRAMES_EXACT=1     the first frame of every cut falls exactly on it
#                          (the frame before, held or not, lasts until then)
#   CUT_FRAMES_ONLY=cuts   the cuts alone, without the trail and words checks
#   CUT_FRAMES_SAVE=<dir>  keeps the first frames of each cut there as PNG
#   CUT_FRAMES_SHOTS="<from> <to> <every>"  instead of the above, keeps one
#                          frame every so many seconds of show time in
#                          CUT_FRAMES_SAVE (to watch a segment whole)
#   CUT_FRAMES_WARM_UP=compare  instead of the above, reads back the frames
#                          round every cut of a start with the warm-up and of
#                          one without it (DEMO_WARM_UP=0), the time the
#                          show seeds its random generator with pinned too,
#                          and compares them byte for byte (FAIL when a
#                          frame differs)
# Usage: bench/cut_frames.sh [build dir]   (needs Xvfb, xdotool, ImageMagick;
#   uses DISPLAY when set, else a virtual display of its own)
set -u
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="$(cd "${1:-$ROOT/build}" && pwd)"
GRAB="$BUILD/bench/frame_grab.so"
[ -f "$GRAB" ] || { echo "no read-back library at $GRAB (build the frame_grab target)" >&2; exit 1; }
[ -f "$BUILD/show/setup.ini" ] || { echo "no sample show at $BUILD/show (build the show target)" >&2; exit 1; }
[ -n "${DISPLAY:-}" ] || export E2E_OWN_DISPLAY=1
. "$ROOT/tests/e2e/demo_common.sh"
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
export LIBGL_ALWAYS_SOFTWARE="${LIBGL_ALWAYS_SOFTWARE:-1}" GALLIUM_DRIVER="${GALLIUM_DRIVER:-llvmpipe}"
unset LP_NUM_THREADS
SAVE="${CUT_FRAMES_SAVE:-}"
[ -n "$SAVE" ] && mkdir -p "$SAVE" && SAVE="$(cd "$SAVE" && pwd)"

# The frames of the first cut after the cut frame itself that give the usual change.
USUAL_FROM=4
USUAL_COUNT=15
LIMIT=1.5
# Frames of each cut kept with CUT_FRAMES_SAVE.
KEEP=4
FINE=0.0166666667
STEP="${CUT_FRAMES_STEP:-$FINE}"
HOLD="${CUT_FRAMES_HOLD:-}"
EXACT="${CUT_FRAMES_EXACT:-}"
awk -v s="$STEP" -v h="${HOLD:-0}" 'BEGIN { exit !(s > 0 && s <= 1 && h >= 0 && h <= 1) }' ||
    { echo "CUT_FRAMES_STEP must be in (0, 1] and CUT_FRAMES_HOLD in [0, 1] seconds" >&2; exit 1; }
# Coarser than 1/60 s: the cuts' changes are measured against a run at 1/60 s.
COARSE="$(awk -v s="$STEP" -v f="$FINE" 'BEGIN { print (s > f * 1.01) }')"
# The show time the frames of a cut span: the usual change's frames and two
# more, or, coarse, the frames kept.
SPAN="$(awk -v s="$STEP" -v n=$((COARSE ? KEEP : USUAL_FROM + USUAL_COUNT + 2)) 'BEGIN { printf "%.4f", n * s }')"
# What a play runs with (the run at 1/60 s sets its own): the step, the
# cuts held before, and "read" for changes from the last frame read back.
PLAY_STEP="$STEP"
PLAY_HOLD_AT=""
PLAY_EXACT=""
PLAY_CHANGE_FROM=""
TRAIL_FROM=121
TRAIL_TO=122
# The largest fraction of a trail frame strongly green.
TRAIL_GREEN=0.01
WORDS_FROM=184.5
WORDS_TO=192
WORDS_EVERY=0.0667
WORDS_MARGIN=4
WORDS_SCENE=extras.scene
WORDS_NODE="extras words"
WORDS_STAGE="extras stage"
# A pixel is lit when its grey level is above this (8 levels of 255).
LIT=3%

# cuts <effect dir>: the distinct start times of the effects on visible layers.
cuts() {
    awk '
        /{/ { depth += gsub(/{/, "{") }
        depth == 1 && $1 == "Start" { start = $2 }
        depth == 1 && $1 == "Layer" { layer = $2 }
        /}/ { depth -= gsub(/}/, "}"); if (depth == 0) { if (start != "" && layer >= 0 && start > 0) print start; start = ""; layer = 0 } }
    ' "$1"/*.effect | sort -gu
}

# play <show folder> <log> <windows> [frame dir] [reference dir]: plays the
# show to its end (or past its last window) reading back the frames in the
# windows.
play() {
    local dir="$1" log="$2" windows="$3" frames="${4:-}" reference="${5:-}" last
    last="$(tr ',' '\n' <<<"$windows" | awk -F: '$2 > m { m = $2 } END { print m + 0.2 }')"
    start_demo "$dir" env LD_PRELOAD="$GRAB${PLAY_PRELOAD:+:$PLAY_PRELOAD}" DEMO_WARM_UP="${PLAY_WARM_UP:-1}" \
        FRAME_GRAB_STEP="$PLAY_STEP" FRAME_GRAB_WINDOWS="$windows" \
        FRAME_GRAB_HOLD="${PLAY_HOLD-$HOLD}" FRAME_GRAB_HOLD_AT="$PLAY_HOLD_AT" FRAME_GRAB_EXACT="$PLAY_EXACT" \
        FRAME_GRAB_CHANGE_FROM="$PLAY_CHANGE_FROM" \
        FRAME_GRAB_LOG="$log" FRAME_GRAB_DIR="$frames" FRAME_GRAB_REFERENCE="$reference"
    wait_window
    wait_until 900 show_time_above "$last" || [ -z "$PID" ] || ! running "$PID" ||
        fail "the show did not reach $last s"
    stop_demo
    [ -s "$log" ] || fail "no frame was read back"
}

# every <from> <to> <every>: one-frame windows every so many seconds of show
# time (every frame when the frames come further apart).
every() {
    awk -v a="$1" -v b="$2" -v e="$3" -v s="$STEP" 'BEGIN {
        if (e < s) e = s
        for (t = a; t <= b + 1e-6; t += e) printf "%s%.4f:%.4f", (n++ ? "," : ""), t, t + s * 1.02 }'
}

# to_png <ppm dir> <out dir> [prefix]: the frames as PNG files named by show time.
to_png() {
    local f name
    for f in "$1"/t*.ppm; do
        [ -e "$f" ] || continue
        name="$(basename "$f" .ppm)"
        convert "$f" "$2/${3:-}${name#t}.png" && rm -f "$f"
    done
}

SHOW="$WORK/show"
cp -r "$BUILD/show" "$SHOW" || fail "cannot copy the show"
mapfile -t CUTS < <(cuts "$SHOW/data/effect")
((${#CUTS[@]})) || fail "no cut found in the timeline"
# A cut's frames from the one at it on; with exact frames from the one after
# it, since a frame on the cut draws both the effects that end there and
# those that start (the windows include both ends).
AFTER=-0.0001
[ "$EXACT" = 1 ] && AFTER=0.0001
# The plays of the cuts, one line of cuts each: with a hold or exact frames,
# each cut goes to the first play in which the frame before it comes after
# the frames read of the play's cut before; else one play of every cut.
ROUNDS=()
if [ -n "$HOLD" ] || [ "$EXACT" = 1 ]; then
    mapfile -t ROUNDS < <(printf '%s\n' "${CUTS[@]}" | awk -v h="${HOLD:-0}" -v s="$STEP" -v exact="$EXACT" -v span="$SPAN" '
        { before = exact == 1 && s > h ? s : h
          for (r = 1; r <= n && $1 - before < last[r] + span; r++) {}
          if (r > n) n = r
          line[r] = line[r] (line[r] == "" ? "" : " ") $1; last[r] = $1 }
        END { for (r = 1; r <= n; r++) print line[r] }')
else
    ROUNDS=("${CUTS[*]}")
fi

if [ -n "${CUT_FRAMES_SHOTS:-}" ]; then
    [ -n "$SAVE" ] || fail "CUT_FRAMES_SHOTS needs CUT_FRAMES_SAVE"
    read -r from to every <<<"$CUT_FRAMES_SHOTS"
    windows="$(every "$from" "$to" "$every")"
    mkdir -p "$WORK/shots"
    play "$SHOW" "$WORK/shots.log" "$windows" "$WORK/shots"
    to_png "$WORK/shots" "$SAVE" shot_
    ls "$SAVE"/shot_* | wc -l | awk '{ print $1 " pictures in '"$SAVE"'" }'
    exit 0
fi

windows=""
for c in "${CUTS[@]}"; do
    windows+="${windows:+,}$(awk -v c="$c" -v span="$SPAN" 'BEGIN { printf "%.4f:%.4f", c - 0.02, c + span }')"
done

if [ "${CUT_FRAMES_WARM_UP:-}" = compare ]; then
    pinned_clock
    for run in warm:1 cold:0; do
        mkdir -p "$WORK/${run%:*}"
        PLAY_PRELOAD="$WORK/pinned_time.so" PLAY_WARM_UP="${run#*:}" \
            play "$SHOW" "$WORK/${run%:*}.log" "$windows" "$WORK/${run%:*}"
    done
    same_frames "$WORK/warm" "$WORK/cold"
    compared=$COMPARED differing=$DIFFERING
    echo "warm-up: $compared frames round ${#CUTS[@]} cuts compared with a start without it, $differing differ"
    ((compared > 0 && differing == 0))
    exit
fi

frames=""
[ -n "$SAVE" ] && frames="$WORK/cut_frames" && mkdir -p "$frames"
# save_frames: the frame before each cut and the segment's first KEEP frames, as PNG.
save_frames() {
    [ -n "$SAVE" ] || return 0
    local f t keep
    for f in "$frames"/t*.ppm; do
        [ -e "$f" ] || continue
        t="$(basename "$f" .ppm)"
        t="${t#t}"
        keep="$(printf '%s\n' "${CUTS[@]}" | awk -v t="$t" -v n=$KEEP -v s="$STEP" '$1 - 0.02 <= t && t < $1 + n * s { k = 1 } END { print k + 0 }')"
        ((keep)) || rm -f "$f"
    done
    to_png "$frames" "$SAVE" cut_
}

# table <log>: the figures of every cut of ROUND_CUTS, against its usual change.
table() {
    local c line
    for c in $ROUND_CUTS; do
        line="$(awk -v c="$c" -v after="$AFTER" -v from=$USUAL_FROM -v count=$USUAL_COUNT -v limit=$LIMIT -v span="$SPAN" '
            $1 >= c + after && $1 < c + span { n++; t[n] = $1; d[n] = $2 }
            END {
                if (n < from + count) { printf "%-9s too few frames read (%d)\n", c, n; exit }
                m = 0
                for (i = from; i < from + count; i++) if (d[i] != "-") u[++m] = d[i]
                for (i = 1; i <= m; i++) for (j = i + 1; j <= m; j++) if (u[j] < u[i]) { x = u[i]; u[i] = u[j]; u[j] = x }
                usual = m ? (m % 2 ? u[(m + 1) / 2] : (u[m / 2] + u[m / 2 + 1]) / 2) : 0
                floor = usual > 0.05 ? usual : 0.05
                r2 = d[2] == "-" ? -1 : d[2] / floor
                r3 = d[3] == "-" ? -1 : d[3] / floor
                mark = r2 > limit || r3 > limit ? "  FAIL" : ""
                printf "%-9s %-12.3f %-14.2f %-14.2f %.3f%s\n", c, t[1], r2, r3, usual, mark
            }' "$1")"
        echo "$line"
        [[ "$line" == *FAIL* ]] && FAILED=1
    done
}
# coarse_table <log> <log at 1/60 s>: the figures of every cut of ROUND_CUTS,
# against the change between the same show times at 1/60 s.
coarse_table() {
    local c line
    for c in $ROUND_CUTS; do
        line="$(awk -v c="$c" -v after="$AFTER" -v limit=$LIMIT '
            FNR == 1 { file++ }
            file == 1 && $1 >= c + after && n < 3 { n++; t[n] = $1; d[n] = $2 }
            file == 2 { for (i = 1; i <= n; i++) if ($1 > t[i] - 0.004 && $1 < t[i] + 0.004) { f[i] = $2; found[i] = 1 } }
            END {
                if (n < 3 || !found[1] || !found[2] || !found[3]) { printf "%-9s too few frames read (%d)\n", c, n; exit }
                r2 = d[2] == "-" || f[2] == "-" ? -1 : d[2] / (f[2] > 0.05 ? f[2] : 0.05)
                r3 = d[3] == "-" || f[3] == "-" ? -1 : d[3] / (f[3] > 0.05 ? f[3] : 0.05)
                mark = r2 > limit || r3 > limit ? "  FAIL" : ""
                printf "%-9s %-12.3f %-15.2f %-15.2f %.3f%s\n", c, t[1], r2, r3, f[2], mark
            }' "$1" "$2")"
        echo "$line"
        [[ "$line" == *FAIL* ]] && FAILED=1
    done
}
# measure <n>: plays the cuts of ROUND_CUTS (held or landed on when asked)
# and adds their lines to the table.
measure() {
    local log="$WORK/cuts$1.log" fine="$WORK/fine$1.log" windows="" c
    for c in $ROUND_CUTS; do
        windows+="${windows:+,}$(awk -v c="$c" -v span="$SPAN" 'BEGIN { printf "%.4f:%.4f", c - 0.02, c + span }')"
    done
    PLAY_HOLD_AT=""
    [ -n "$HOLD" ] || [ "$EXACT" = 1 ] && PLAY_HOLD_AT="${ROUND_CUTS// /,}"
    PLAY_EXACT="$EXACT" play "$SHOW" "$log" "$windows" "$frames"
    save_frames
    if ((COARSE)); then
        # The same show times at 1/60 s, each frame landed exactly on one of
        # them: the changes from frame to frame read back.
        local times
        times="$(awk -v span="$SPAN" -v after="$AFTER" '
            FNR == NR { cut[++n] = $1; next }
            { for (i = 1; i <= n; i++) if ($1 >= cut[i] + after && $1 < cut[i] + span && seen[i]++ < 3)
                printf "%s%.6f", (m++ ? "," : ""), $1 }' <(tr ' ' '\n' <<<"$ROUND_CUTS") "$log")"
        windows="$(tr ',' '\n' <<<"$times" | awk '{ printf "%s%.6f:%.6f", (NR > 1 ? "," : ""), $1 - 2e-6, $1 + 2e-6 }')"
        PLAY_STEP="$FINE" PLAY_CHANGE_FROM=read PLAY_HOLD=0 PLAY_HOLD_AT="$times" PLAY_EXACT=1 \
            play "$SHOW" "$fine" "$windows"
        coarse_table "$log" "$fine" >>"$WORK/table"
    else
        table "$log" >>"$WORK/table"
    fi
}
FAILED=0
if ((COARSE)); then
    echo "cut       first frame  1>2 (x 1/60 s)  2>3 (x 1/60 s)  1>2 at 1/60 s"
else
    echo "cut       first frame  1>2 (x usual)  2>3 (x usual)  usual change"
fi
: >"$WORK/table"
for r in "${!ROUNDS[@]}"; do
    ROUND_CUTS="${ROUNDS[$r]}"
    measure "$r"
done
sort -g "$WORK/table"
grep -q "FAIL\|too few" "$WORK/table" && FAILED=1
[ "${CUT_FRAMES_ONLY:-}" = cuts ] && exit $FAILED
# The trail and the words at the step, without holds.
PLAY_HOLD_AT=""

# The trail: the same frames of the show with the zoom trail off.
mkdir -p "$WORK/trail" "$WORK/untrailed"
TRAIL_WINDOW="$TRAIL_FROM:$TRAIL_TO"
cp -r "$SHOW" "$WORK/notrail" || fail "cannot copy the show"
sed -i 's/^\(\s*\)Zoom\s\+yes/\1Zoom\tno/' "$WORK/notrail/data/scene/demo.scene"
play "$WORK/notrail" "$WORK/untrailed.log" "$TRAIL_WINDOW" "$WORK/untrailed"
play "$SHOW" "$WORK/trail.log" "$TRAIL_WINDOW" "" "$WORK/untrailed"
awk -v from=$TRAIL_FROM -v to=$TRAIL_TO -v most=$TRAIL_GREEN '
    $1 >= from && $1 <= to && $3 != "-" { n++; s += $3; if ($3 > m) { m = $3; at = $1 } if ($3 >= 0.9) covered++ }
    $1 >= from && $1 <= to { if ($4 > g || !greenAt) { g = $4; greenAt = $1 } }
    END {
        if (!n) { print "trail: no frame compared"; exit 1 }
        printf "trail %s-%s s: %d frames, covered at most %.1f %% (%.3f s), mean %.1f %%, %d frames covered, strongly green at most %.1f %% (%.3f s)%s\n",
            from, to, n, m * 100, at, s / n * 100, covered, g * 100, greenAt, (covered || g > most) ? "  FAIL" : ""
        exit (covered > 0 || g > most)
    }' "$WORK/trail.log" || FAILED=1

# The words: one copy of the show with only the words (every other node of
# their stage disabled), one without them; neither with the closing fade.
for variant in alone without; do
    cp -r "$SHOW" "$WORK/words_$variant" || fail "cannot copy the show"
    awk '/^Flash {/, /^}/ { next } { print }' "$SHOW/data/effect/ending.effect" >"$WORK/words_$variant/data/effect/ending.effect"
done
sed -i "/Name\s*\"\($WORDS_NODE\|$WORDS_STAGE\)\"/! s/^\(\s*\)Name\s.*/&\n\1Enable no/" "$WORK/words_alone/data/scene/$WORDS_SCENE"
sed -i "s/^\(\s*\)Name\s*\"$WORDS_NODE\".*/&\n\1Enable no/" "$WORK/words_without/data/scene/$WORDS_SCENE"
WORDS_WINDOWS="$(every $WORDS_FROM $WORDS_TO $WORDS_EVERY)"
for variant in alone without; do
    mkdir -p "$WORK/words_$variant/frames"
    play "$WORK/words_$variant" "$WORK/words_$variant.log" "$WORDS_WINDOWS" "$WORK/words_$variant/frames"
done
for f in "$WORK/words_alone/frames"/t*.ppm; do
    other="$WORK/words_without/frames/$(basename "$f")"
    [ -f "$other" ] || continue
    box="$(convert "$f" -colorspace gray -threshold $LIT -morphology Dilate Disk:$WORDS_MARGIN -format "%@" info: 2>/dev/null)"
    # No words drawn yet: nothing to trim to.
    [[ "$box" == 0x0+* ]] && continue
    t="$(basename "$f" .ppm)"
    echo "${t#t} $(convert "$other" -colorspace gray -threshold $LIT -crop "$box" +repage -format "%[fx:mean]" info:)"
done | awk -v from=$WORDS_FROM -v to=$WORDS_TO '
    { n++; if ($2 > m) { m = $2; at = $1 } if ($2 > 0) lit++ }
    END {
        if (!n) { print "words: no frame compared"; exit 1 }
        printf "words %s-%s s: %d frames, box lit at most %.1f %%%s, %d frames lit%s\n",
            from, to, n, m * 100, lit ? sprintf(" (%.3f s)", at) : "", lit, lit ? "  FAIL" : ""
        exit lit > 0
    }' || FAILED=1
exit $FAILED
