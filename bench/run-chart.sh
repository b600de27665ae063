#!/usr/bin/env bash
# bench/run-chart.sh: builds Release into build-bench-chart/, writes minute logs of ten
# million and one million records, and times the chart window on each (offscreen), then
# Qt Charts handed all of the million points for comparison.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh build-bench-chart -DCMAKE_BUILD_TYPE=Release -DQUARNEL_BUILD_TESTS=OFF
mkdir -p build-bench-chart/data
export QT_QPA_PLATFORM=offscreen
for n in 10000000 1000000; do
    log=build-bench-chart/data/chart_${n}_M.dat
    [ -f "$log" ] || build-bench-chart/bench/make-bench-log "$log" "$n"
    echo "== $n records"
    build-bench-chart/bench/bench-chart "$log"
done
echo "== Qt Charts, every point"
build-bench-chart/bench/bench-chart build-bench-chart/data/chart_1000000_M.dat --all-points
