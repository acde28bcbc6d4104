# Sourced by the scripts: installs the Debian packages the build, the show
# and the tests need, when any is missing. DEMO_ROOT is the checkout's root.
DEMO_ROOT="${DEMO_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
DEMO_PACKAGES="build-essential cmake ninja-build pkg-config git
  libgl1-mesa-dev libglu1-mesa-dev libgl1-mesa-dri
  libsdl2-dev libgtk-3-dev libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
  libsndfile1-dev libminizip-dev zlib1g-dev libbz2-dev libpng-dev libjpeg62-turbo-dev
  libfreetype-dev fonts-dejavu-core
  googletest libgtest-dev libbenchmark-dev"
DEMO_TEST_PACKAGES="xvfb xauth xdotool imagemagick"
# The sanitizer build, which also builds the fuzz targets.
DEMO_SANITIZE_PACKAGES="clang"
DEMO_SANITIZE_BUILD="$DEMO_ROOT/build-asan"
# The trees of scripts/test: line tables are enough for the sanitizers' reports.
DEMO_TEST_OPTIONS="-DDEMO_DEBUG_INFO=lines"

demo_install_packages() {
    local wanted="$*" missing=""
    for p in $wanted; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
    done
    [ -z "$missing" ] && return 0
    echo "Installing:$missing"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing
}

# Configures one build folder: demo_configure <folder> [cmake options...]
# A folder configured before with another compiler is configured anew.
demo_configure() {
    local dir="$1"; shift
    local cache="$dir/CMakeCache.txt" compiler="${CXX:-}"
    if [ -f "$cache" ] && [ -n "$compiler" ] &&
        ! grep -q "^CMAKE_CXX_COMPILER:[A-Z]*=$(command -v "$compiler")\$" "$cache"; then
        rm -rf "$cache" "$dir/CMakeFiles"
    fi
    cmake -S "$DEMO_ROOT" -B "$dir" -G Ninja "$@" >/dev/null
}

# Configures and builds one build folder: demo_build <folder> [cmake options...]
demo_build() {
    demo_configure "$@"
    ninja -C "$1"
}

# The sanitizer build with clang, the fuzz targets' coverage in its engine:
# demo_build_sanitizer [ninja targets...]
demo_build_sanitizer() {
    CC=clang CXX=clang++ demo_configure "$DEMO_SANITIZE_BUILD" -DDEMO_FUZZ=ON $DEMO_TEST_OPTIONS
    ninja -C "$DEMO_SANITIZE_BUILD" "$@"
}

# The sanitizers' settings for the programs of the sanitizer build.
# intercept_tls_get_addr=0: clang 14's leak check guesses where a thread's
# dynamically loaded TLS blocks lie from a header glibc no longer writes, and
# when a block happens to start 16 bytes into a page it scans the garbage it
# read as a range (seen: 0x144e-0x1800002550) and dies at exit ("Tracer caught
# signal 11"). Those blocks belong to the libraries the suppressions cover.
demo_sanitizer_env() {
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:intercept_tls_get_addr=0"
    export LSAN_OPTIONS="suppressions=$DEMO_ROOT/tests/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
}

# Starts a virtual display when there is none; sets DISPLAY. It never resets
# (-noreset), so a program never meets it between two clients.
demo_start_display() {
    if [ -n "${DISPLAY:-}" ]; then
        return 0
    fi
    local n=90
    while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
    Xvfb ":$n" -screen 0 1280x1024x24 +extension GLX -nolisten tcp -noreset >/dev/null 2>&1 &
    DEMO_XVFB_PID=$!
    export DISPLAY=":$n"
    for _ in $(seq 50); do
        [ -e "/tmp/.X11-unix/X$n" ] && return 0
        sleep 0.1
    done
    echo "Xvfb did not start" >&2
    return 1
}

demo_stop_display() {
    [ -n "${DEMO_XVFB_PID:-}" ] && kill "$DEMO_XVFB_PID" 2>/dev/null
    return 0
}
