#!/usr/bin/env bash
# bench/run-browse.sh [RECORDS]: builds Release into build-bench-app/, writes a minute log of
# a million records (or RECORDS) and times Browse, scroll and sort in the window.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh build-bench-app -DCMAKE_BUILD_TYPE=Release -DQUARNEL_BUILD_TESTS=OFF
mkdir -p build-bench-app/data
log=build-bench-app/data/bench_M.dat
build-bench-app/bench/make-bench-log "$log" "${1:-1000000}"
build-bench-app/bench/bench-browse "$log"
