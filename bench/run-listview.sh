#!/usr/bin/env bash
# bench/run-listview.sh [ROWS]: builds Release into build-bench-lv/ and measures the list with
# a million minute-log rows in the en_US.UTF-8 locale (generated here when missing).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
if ! locale -a | grep -qi '^en_US\.utf-\?8$'; then
    sudo=""
    if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
    $sudo sed -i 's/^# *en_US.UTF-8 UTF-8/en_US.UTF-8 UTF-8/' /etc/locale.gen
    $sudo locale-gen
fi
scripts/build.sh build-bench-lv -DCMAKE_BUILD_TYPE=Release -DQUARNEL_BUILD_TESTS=OFF
build-bench-lv/bench/bench-listview "${1:-1000000}"
