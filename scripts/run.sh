#!/usr/bin/env bash
# Sets up, builds and starts Quarnel.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
echo "quarnel-cli list samples/sample_M.dat"
exec build/cli/quarnel-cli list samples/sample_M.dat
