#!/usr/bin/env bash
# The warm-up gives the show back as loaded, end to end: small shows made
# from the sample show's data, each started with the warm-up and without it
# (DEMO_WARM_UP=0), their first frames read back (build/bench/frame_grab.so,
# the show clock moving 1/60 s a frame, the time the random generator is
# seeded with pinned) and compared byte for byte. The shows:
#   letterbox  the last window the warm-up draws letterboxes the picture
#   lazy       a STATIC mesh whose points follow it lazily
#   expiring   an effect that is over before the warm-up's last frame
#   cameras    a long scene effect with hundreds of camera changes
# For each it prints the start-up (from "Windowed" to the first show frame),
# the time to the last frame read and the programs the driver compiled (in
# all, and after the first show frame), with the warm-up and without it; the
# warm-up may compile no program more than the show compiles without it.
# Usage: demo_warm_up_test.sh <build dir>   (DISPLAY must name a running X server)
#   WARM_UP_SHOWS="lazy cameras"  the shows to run (default: all)
set -u
BUILD="$(cd "${1:?build dir}" && pwd)"
. "$(dirname "$0")/demo_common.sh"
GRAB="$BUILD/bench/frame_grab.so"
[ -f "$BUILD/show/setup.ini" ] || { echo "SKIP: no sample show in $BUILD/show"; exit 0; }
[ -f "$GRAB" ] || { echo "SKIP: no read-back library at $GRAB"; exit 0; }
command -v cc >/dev/null || { echo "SKIP: no C compiler for the pinned clock"; exit 0; }
export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
# Every run compiles its programs, as the first run on a new machine: each
# starts with an empty disk cache of the driver's, in which every program
# compiled is a new entry.
export MESA_SHADER_CACHE_DISABLE=false
SHOWS="${WARM_UP_SHOWS:-letterbox lazy expiring cameras}"

pinned_clock

# envelope <value>: a track that holds the value.
envelope() { printf '{ Envelope\n1\nKey %s 112 3\nBehaviors 1 1\n}\n' "$1"; }

# scene_effect <start> <end> <camera changes...>: the scene segment's stage
# ("time:camera" for each change).
scene_effect() {
    local start="$1" end="$2" change
    shift 2
    printf 'ClearBuffer {\nStart %s\nEnd %s\nLayer -100\nClear COLOR DEPTH\n}\n' "$start" "$end"
    printf 'Scene {\nName "stage"\nStart %s\nEnd %s\nLayer 0\n' "$start" "$end"
    printf 'Scene "data\\scene\\demo.scene"\nShaders "data\\shader\\scene.shader"\nLighting yes\nCameraSyncro {\n'
    for change in "$@"; do
        printf 'Change "%s" %s\n' "${change#*:}" "${change%%:*}"
    done
    printf '}\n}\n'
}

# make_show <name> <folder>: writes the show's timeline (and what it changes
# in the data); sets WINDOWS, the spans of show time to read back.
WINDOWS=""
make_show() {
    local effects="$2/data/effect/demo.effect"
    case "$1" in
    letterbox)
        # Nothing sets the viewport before the letterbox at 113.5 s.
        { scene_effect 112 114 112:orbit
          printf 'ChangeViewport {\nStart 113.5\nEnd 114\nLayer -95\nViewport 0 60 640 360\n}\n'; } >"$effects"
        WINDOWS="112:112.4,113.5:113.6" ;;
    lazy)
        sed -i 's/^\(\s*\)Type\s\+STATIC\s*$/&\n\1LazyPoints yes\n\1LazyLagRate 0.3/' "$2/data/scene/demo.scene"
        grep -q "LazyPoints yes" "$2/data/scene/demo.scene" || fail "no STATIC mesh in the scene"
        # The show's first frame in the scene's window comes a little after
        # its start, where the warm-up draws.
        { printf 'ClearBuffer {\nStart 112\nEnd 112.5\nLayer -100\nClear COLOR DEPTH\n}\n'
          scene_effect 112.5 113.5 112.5:orbit; } >"$effects"
        WINDOWS="112.5:112.8" ;;
    expiring)
        { scene_effect 112 113 112:orbit
          printf 'Flash {\nStart 112.02\nEnd 112.06\nLayer 80\nColor 1 0.2 0.2 1\nAlpha {\n%s}\n}\n' "$(envelope 0.5)"; } \
            >"$effects"
        WINDOWS="112:112.2" ;;
    cameras)
        # 400 changes, 0.04 s apart, between the two cameras.
        local changes=() i
        for i in $(seq 0 399); do
            changes+=("$(awk -v i="$i" 'BEGIN { printf "%.2f", 112 + i * 0.04 }'):$( ((i % 2)) && echo close || echo orbit)")
        done
        scene_effect 112 128 "${changes[@]}" >"$effects"
        WINDOWS="112:112.3,120:120.1,127.8:127.9" ;;
    *) fail "no show named $1" ;;
    esac
}

# play <folder> <warm-up 1|0> <windows> <frame dir>: runs the show to its
# end, reading back the frames in the windows; sets START_UP and LAST, the
# seconds from "Windowed" to the first show frame and to the last one read,
# and PROGRAMS and IN_SHOW, the programs compiled in all and after the first
# show frame.
START_UP=""
LAST=""
PROGRAMS=""
IN_SHOW=""
play() {
    local dir="$1" clicked first last
    rm -f "$dir/application.log"
    local cache="$4.cache"
    rm -rf "$cache"
    mkdir -p "$cache"
    start_dialog "$dir" env MESA_SHADER_CACHE_DIR="$cache" LD_PRELOAD="$GRAB:$WORK/pinned_time.so" DEMO_WARM_UP="$2" \
        FRAME_GRAB_STEP=0.0166666667 FRAME_GRAB_WINDOWS="$3" FRAME_GRAB_DIR="$4" FRAME_GRAB_LOG="$4.log"
    click_button "$DIALOG" "$WINDOWED_X" "$WINDOWED_Y"
    clicked="$(date +%s.%N)"
    finish 120
    [ "$STATUS" -eq 0 ] || fail "$dir with DEMO_WARM_UP=$2 ended with status $STATUS"
    ! grep -qE "ERROR: |runtime error|MESSAGEBOX" "$dir/stderr" ||
        fail "$(grep -m3 -E "ERROR: |runtime error|MESSAGEBOX" "$dir/stderr")"
    first="$(awk 'NF == 3 { print $1; exit }' "$dir/frames.log")"
    last="$(tail -n 1 "$4.log" 2>/dev/null | cut -d' ' -f1)"
    last="$(awk -v t="$last" 'NF == 3 && t != "" && $2 + 0 <= t + 0.0001 { w = $1 } END { print w }' "$dir/frames.log")"
    [ -n "$first" ] && [ -n "$last" ] || fail "$dir with DEMO_WARM_UP=$2 read back no frame"
    START_UP="$(awk -v c="$clicked" -v f="$first" 'BEGIN { printf "%.2f", f - c }')"
    LAST="$(awk -v c="$clicked" -v l="$last" 'BEGIN { printf "%.2f", l - c }')"
    PROGRAMS="$(find "$cache" -type f ! -name index | wc -l)"
    IN_SHOW="$(find "$cache" -type f ! -name index -newermt "@$first" | wc -l)"
}

failed=0
compiled_more=""
for show in $SHOWS; do
    dir="$WORK/$show"
    cp -r "$BUILD/show" "$dir" || fail "cannot copy the show"
    make_show "$show" "$dir"
    mkdir -p "$WORK/$show.warm" "$WORK/$show.cold"
    play "$dir" 1 "$WINDOWS" "$WORK/$show.warm"
    warm_start="$START_UP" warm_end="$LAST" warm_programs="$PROGRAMS" warm_in_show="$IN_SHOW"
    play "$dir" 0 "$WINDOWS" "$WORK/$show.cold"
    cold_start="$START_UP" cold_end="$LAST"
    same_frames "$WORK/$show.warm" "$WORK/$show.cold" "$show"
    echo "$show: $COMPARED frames compared, $DIFFERING differ; start-up $warm_start s with the warm-up," \
        "$cold_start s without; last frame read at $warm_end s and $cold_end s;" \
        "programs compiled $warm_programs ($warm_in_show in the show) and $PROGRAMS ($IN_SHOW in the show)"
    ((COMPARED > 0 && DIFFERING == 0)) || failed=1
    ((warm_programs <= PROGRAMS)) || compiled_more+=" $show"
done
((failed == 0)) || fail "frames differ with the warm-up"
[ -z "${compiled_more:-}" ] || fail "the warm-up compiled more programs than the show without it:$compiled_more"
echo "PASS"
