#!/usr/bin/env bash
# bench/run-chart-windows.sh: the chart window's figures on Windows, under wine on a virtual
# display: cross-builds Release into build-bench-chart-win/, writes a year of one-second
# samples with the Linux make-bench-log (build-bench-chart/), and runs bench-chart-win on it
# in a wine prefix of its own, removed afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."
linux="${QUARNEL_BENCH_BUILD:-build-bench-chart}"
build="${QUARNEL_BENCH_WIN_BUILD:-build-bench-chart-win}"
scripts/build.sh "$linux" -DCMAKE_BUILD_TYPE=Release -DQUARNEL_BUILD_TESTS=OFF -- make-bench-log
scripts/build.sh "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DCMAKE_BUILD_TYPE=Release -DQUARNEL_BUILD_TESTS=OFF -- bench-chart-win
mkdir -p "$linux/data"
log="$linux/data/chart_year_X.dat"
[ -f "$log" ] || "$linux/bench/make-bench-log" --samples "$log"
prefix=$(mktemp -d /tmp/quarnel-bench-wine.XXXXXX)
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
trap 'wineserver -k 2>/dev/null || true; rm -rf "$prefix"' EXIT
echo "== year"
# shellcheck disable=SC2016 # expanded by the shell under xvfb-run
xvfb-run -a -s "-screen 0 1920x1200x24" bash -c '
    wineboot -i >/dev/null 2>&1 || true
    wine "$1" "$(winepath -w "$2")"
    wineserver -k' bench-chart-win "$build/bench/bench-chart-win.exe" "$log"
