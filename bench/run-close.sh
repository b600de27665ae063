#!/usr/bin/env bash
# bench/run-close.sh [--windows] [RECORDS...]: how long the window's process stays after the
# user closes it with a big log listed. The program is started with a minute log of RECORDS
# records (10,000,000 and 60,000,000 by default, written by make-bench-log) on a virtual
# display of its own with a window manager; once the title names the log and the process has
# gone quiet (listed and checked), Escape is pressed, and the time until the process has ended
# is taken. Three runs per log; prints each run and their median. --windows runs quarnel.exe
# under wine, in a wine prefix of its own that it removes afterwards.
# QUARNEL_BENCH_BUILD=DIR builds the Linux programs elsewhere (build-bench-close),
# QUARNEL_BENCH_WINBUILD=DIR quarnel.exe (build-bench-close-win), QUARNEL_BENCH_DATA=DIR keeps
# the logs elsewhere, QUARNEL_BENCH_PROGRAM=FILE times that quarnel (or quarnel.exe) instead of
# the one built, for a comparison with another version. Ends with status 1 when a run failed
# (no window, never ended).
set -euo pipefail
cd "$(dirname "$0")/.."
windows=false
if [ "${1:-}" = --windows ]; then
    windows=true
    shift
fi
sizes=("$@")
if ((${#sizes[@]} == 0)); then
    sizes=(10000000 60000000)
fi
for n in "${sizes[@]}"; do
    [[ "$n" =~ ^[1-9][0-9]*$ ]] || {
        echo "usage: bench/run-close.sh [--windows] [RECORDS]..." >&2
        exit 2
    }
done
build="${QUARNEL_BENCH_BUILD:-build-bench-close}"
winbuild="${QUARNEL_BENCH_WINBUILD:-build-bench-close-win}"
data="${QUARNEL_BENCH_DATA:-$build/data}"
runs=3
# The slowest a listing may take before the run counts as failed.
wait_seconds=600

if $windows; then
    scripts/setup.sh --windows
else
    scripts/setup.sh
fi
if [ -z "${QUARNEL_BENCH_PROGRAM:-}" ] && ! $windows; then
    scripts/build.sh "$build" -DCMAKE_BUILD_TYPE=Release -DQUARNEL_BUILD_TESTS=OFF \
        -- make-bench-log quarnel
else
    scripts/build.sh "$build" -DCMAKE_BUILD_TYPE=Release -DQUARNEL_BUILD_TESTS=OFF \
        -- make-bench-log
fi
program=("${QUARNEL_BENCH_PROGRAM:-$build/app/quarnel}")
if $windows; then
    if [ -z "${QUARNEL_BENCH_PROGRAM:-}" ]; then
        scripts/build.sh "$winbuild" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
            -DCMAKE_BUILD_TYPE=Release -DQUARNEL_BUILD_TESTS=OFF -DQUARNEL_BUILD_BENCH=OFF \
            -- quarnel
    fi
    program=(wine "${QUARNEL_BENCH_PROGRAM:-$winbuild/app/quarnel.exe}")
fi
mkdir -p "$data"

scratch=$(mktemp -d /tmp/quarnel-close.XXXXXX)
display=""
cleanup() {
    if $windows; then
        WINEPREFIX="$scratch/wine" wineserver -k 2>/dev/null || true
    fi
    [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null
    [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT
# A display of its own, the first free one from :90.
for d in $(seq 90 130); do
    if [ ! -e "/tmp/.X11-unix/X$d" ] && [ ! -e "/tmp/.X$d-lock" ]; then
        display=":$d"
        break
    fi
done
[ -n "$display" ] || {
    echo "run-close: no free display" >&2
    exit 1
}
Xvfb "$display" -screen 0 1280x1024x24 >/dev/null 2>&1 &
xvfb=$!
export DISPLAY="$display"
for _ in $(seq 1 50); do
    xdotool getmouselocation >/dev/null 2>&1 && break
    sleep 0.1
done
openbox >/dev/null 2>&1 &
wm=$!
# The settings go to the scratch folder, not to the user's own.
export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config"
mkdir -p "$XDG_CONFIG_HOME"
if $windows; then
    export WINEPREFIX="$scratch/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    wineboot -i >/dev/null 2>&1 || true
    wineserver -p || true
    for reg in packaging/windows/*.reg tests/windows/*.reg; do
        [ -f "$reg" ] && wine regedit /S "$(winepath -w "$reg")"
    done
fi

# The processor ticks the process has used so far.
ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo gone; }

status=0
echo "== closing, $($windows && echo "quarnel.exe under wine" || echo quarnel)," \
    "at $(git describe --always --dirty 2>/dev/null || echo 'an unknown commit'), load $(cut -d' ' -f1-3 /proc/loadavg)"
for n in "${sizes[@]}"; do
    log="$data/close_${n}_M.dat"
    if [ ! -f "$log" ] || [ "$(stat -c %s "$log")" -ne $((n * 22)) ]; then
        "$build/bench/make-bench-log" "$log" "$n" >/dev/null
    fi
    arg="$log"
    $windows && arg=$(winepath -w "$log")
    times=()
    for run in $(seq 1 "$runs"); do
        "${program[@]}" "$arg" >/dev/null 2>&1 &
        pid=$!
        window=""
        for _ in $(seq 1 $((wait_seconds * 5))); do
            window=$(xdotool search --onlyvisible --name "close_${n}_M" 2>/dev/null | head -1) || true
            [ -n "$window" ] && break
            sleep 0.2
        done
        # Listed and checked: the process has used no processor for a second.
        before=$(ticks "$pid")
        for _ in $(seq 1 "$wait_seconds"); do
            sleep 1
            now=$(ticks "$pid")
            [ "$now" = "$before" ] && break
            before=$now
        done
        if [ -z "$window" ] || [ "$before" = gone ]; then
            echo "$n records, run $run: no window with the log" >&2
            kill "$pid" 2>/dev/null || true
            status=1
            continue
        fi
        xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
        start=$(date +%s.%N)
        xdotool key Escape
        ended=false
        for _ in $(seq 1 $((wait_seconds * 50))); do
            kill -0 "$pid" 2>/dev/null || {
                ended=true
                break
            }
            sleep 0.02
        done
        end=$(date +%s.%N)
        if ! $ended; then
            echo "$n records, run $run: still running ${wait_seconds} s after Escape" >&2
            kill "$pid" 2>/dev/null || true
            status=1
            continue
        fi
        wait "$pid" 2>/dev/null || true
        times+=("$(echo "$end - $start" | bc)")
    done
    if ((${#times[@]})); then
        median=$(printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR] = $1} END {print a[int((NR + 1) / 2)]}')
        printf '%11d records (%d MB): closed in %s s (median %.2f s)\n' "$n" $((n * 22 / 1000000)) \
            "$(printf '%.2f ' "${times[@]}")" "$median"
    fi
done
exit "$status"
