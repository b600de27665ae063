#!/usr/bin/env bash
# bench/run-browse.sh [quick | LOG...]: builds Release into build-bench-app/, writes the logs
# into its data/ and times, in the window, Browse, Page Down held and End, a click's sort of
# each column and the chart on top. LOG is 1m (a million minute records, 22 MB), 10m (ten
# million, 220 MB), year (a year of one-second samples, 315 MB) or a number of minute
# records; all three by default, quick for 1m alone. QUARNEL_BENCH_BUILD=DIR builds elsewhere,
# QUARNEL_BENCH_DATA=DIR keeps the logs elsewhere. Ends with status 1 when the window failed
# on a log (no rows, no title, no chart), not for a missed target.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${QUARNEL_BENCH_BUILD:-build-bench-app}"
data="${QUARNEL_BENCH_DATA:-$build/data}"

logs=("$@")
if ((${#logs[@]} == 0)); then
    logs=(1m 10m year)
elif [ "${logs[0]}" = quick ]; then
    logs=(1m)
fi
for l in "${logs[@]}"; do
    case "$l" in
        1m | 10m | year | [0-9]*) ;;
        *)
            echo "usage: bench/run-browse.sh [quick | 1m | 10m | year | RECORDS]..." >&2
            exit 2
            ;;
    esac
done

scripts/setup.sh
scripts/build.sh "$build" -DCMAKE_BUILD_TYPE=Release -DQUARNEL_BUILD_TESTS=OFF \
    -- make-bench-log bench-browse
mkdir -p "$data"

status=0
for l in "${logs[@]}"; do
    case "$l" in
        1m) log="$data/browse_1000000_M.dat" make=("$log" 1000000) ;;
        10m) log="$data/browse_10000000_M.dat" make=("$log" 10000000) ;;
        year) log="$data/browse_year_X.dat" make=(--samples "$log") ;;
        *) log="$data/browse_${l}_M.dat" make=("$log" "$l") ;;
    esac
    "$build/bench/make-bench-log" "${make[@]}"
    echo "== $l, at $(git describe --always --dirty 2>/dev/null || echo 'an unknown commit')," \
        "$(grep MemAvailable /proc/meminfo | tr -s ' ')"
    "$build/bench/bench-browse" "$log" 2> >(grep -v -e propagateSizeHints -e 'support raise' \
        -e XDG_RUNTIME_DIR >&2) || status=1
    echo
done
exit "$status"
