#!/usr/bin/env bash
# The sample show end to end, from its folder and from its password
# archive, when the build has assembled them: the setup dialog, the show
# with its music, the overlay, seeking to the end, and the program ending
# by itself with status 0, the start-up lines in their order and each scene
# file read once.
# Usage: demo_sample_test.sh <build dir>   (DISPLAY must name a running X server)
set -u
BUILD="$(cd "${1:?build dir}" && pwd)"
. "$(dirname "$0")/demo_common.sh"

# play <name> <show folder> <archive line>
play() {
    local name="$1" source="$2" archive="$3"
    if [ ! -f "$source/setup.ini" ]; then
        echo "SKIP: $name: no show at $source"
        return 0
    fi
    local dir="$WORK/$name"
    cp -r "$source" "$dir" || fail "$name: cannot copy the show"
    start_demo "$dir"
    wait_window
    wait_until 60 show_started "$dir" || fail "$name: start-up did not end"
    wait_show_time_above 0.5 || fail "$name: no show frames"

    # The overlay: white text at the top left on '1', gone on '2', the show
    # clock stood still meanwhile.
    stand_still
    shot "$WORK/$name-plain.png"
    hold 0.3 1
    local white=0
    overlay_text() {
        shot "$WORK/$name-stats.png"
        white="$(convert "$WORK/$name-stats.png" -crop 320x30+0+0 -fill black -fuzz 6% +opaque white -fill white -opaque white \
            -format "%[fx:int(mean*w*h+0.5)]" info:)"
        ((white > 300))
    }
    wait_until 10 overlay_text || fail "$name: '1' shows no overlay text ($white white pixels)"
    hold 0.3 2
    let_go

    # Shift+Right: fifty-one times real speed, past the last effect.
    focus
    xdotool keydown Shift_L Right
    wait_until 30 not_running
    xdotool keyup Right Shift_L
    finish 5
    [ "$STATUS" -eq 0 ] || fail "$name: exit status $STATUS"

    local log="$dir/application.log"
    local expected="initiate demo system
check if data archive is present
$archive
setup loading screen
loading from disk"
    [ "$(startup_lines "$log")" = "$expected" ] || fail "$name: start-up lines: $(startup_lines "$log" | tr '\n' '|')"
    # Each scene file read once: one "Scene loaded" line, and one "Loading"
    # line when it is read from disk (the archive's entries log none).
    local scene loaded reads from_disk
    [ "$name" = folder ] && from_disk=1 || from_disk=0
    while IFS= read -r scene; do
        loaded="$(grep -cF "Scene loaded \"$scene\"" "$log")"
        reads="$(grep -cF "Loading \"$scene\"" "$log")"
        [ "$loaded" -eq 1 ] && [ "$reads" -eq "$from_disk" ] ||
            fail "$name: $scene: $loaded \"Scene loaded\" and $reads \"Loading\" lines"
    done < <(sed -n 's/^[[:space:]]*Scene[[:space:]]\+"\(.*\)"[[:space:]]*$/\1/p' "$BUILD/show/data/effect/"*.effect | sort -u)
    if grep -q "MESSAGEBOX" "$dir/stderr"; then
        fail "$name: a message box: $(grep MESSAGEBOX "$dir/stderr" | head -3)"
    fi
    echo "ok: $name"
}

play folder "$BUILD/show" "data archive is __not__ present"
play archive "$BUILD/show-archive" "using data archive"
echo "PASS"
