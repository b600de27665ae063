#!/usr/bin/env bash
# Sets up, builds and starts Quarnel.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
# Without a display the program says so in one line, with the command that runs
# it under a virtual one, instead of Qt's platform error.
exec build/app/quarnel
