#!/usr/bin/env bash
# Sets up what running needs, builds the window and the companion (nothing else), and
# starts Quarnel. scripts/test.sh builds the rest in the same folder and build type, so
# nothing is built twice; Release because the package strips debug information anyway.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --run
scripts/build.sh build -DCMAKE_BUILD_TYPE=Release -DQUARNEL_BUILD_TESTS=OFF \
    -DQUARNEL_BUILD_BENCH=OFF -- quarnel quarnel-cli
# Without a display the program says so in one line, with the command that runs
# it under a virtual one, instead of Qt's platform error.
exec build/app/quarnel "$@"
