#!/usr/bin/env bash
# bench/run-chart.sh: builds Release into build-bench-chart/, writes a year of one-second
# samples and minute logs of ten million and one million records, and times the chart window
# on each (offscreen) opened over the table the list would hold.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${QUARNEL_BENCH_BUILD:-build-bench-chart}"
scripts/build.sh "$build" -DCMAKE_BUILD_TYPE=Release -DQUARNEL_BUILD_TESTS=OFF \
    -- make-bench-log bench-chart
mkdir -p "$build/data"
export QT_QPA_PLATFORM=offscreen
quiet() { grep -v -e propagateSizeHints -e 'support raise' -e XDG_RUNTIME_DIR >&2; }
for l in year 10000000 1000000; do
    case "$l" in
        year) log="$build/data/chart_year_X.dat" make=(--samples "$log") ;;
        *) log="$build/data/chart_${l}_M.dat" make=("$log" "$l") ;;
    esac
    [ -f "$log" ] || "$build/bench/make-bench-log" "${make[@]}"
    echo "== $l"
    "$build/bench/bench-chart" "$log" 2> >(quiet)
done
