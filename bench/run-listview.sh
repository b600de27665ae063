#!/usr/bin/env bash
# bench/run-listview.sh [ROWS]: builds Release into build-bench-lv/ and measures the list with
# a million minute-log rows in the en_US.UTF-8 locale (scripts/setup.sh generates it).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh build-bench-lv -DCMAKE_BUILD_TYPE=Release -DQUARNEL_BUILD_TESTS=OFF
build-bench-lv/bench/bench-listview "${1:-1000000}"
