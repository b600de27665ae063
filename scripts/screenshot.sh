#!/usr/bin/env bash
# Makes the README's picture, docs/quarnel.png: the window enlarged, listing a sample
# log sorted by its "Last Value" column, with a neutral path as its title; taken under
# Xvfb so that it needs no desktop.
#   scripts/screenshot.sh [LOG]     (default samples/sample_M.dat)
set -euo pipefail
cd "$(dirname "$0")/.."
log="${1:-samples/sample_M.dat}"
scripts/setup.sh
scripts/build.sh build -DCMAKE_BUILD_TYPE=Release
mkdir -p docs
xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" \
    build/app/quarnel-screenshot --size 960x560 --shown-path /srv/logs/station_M.dat \
    "$log" docs/quarnel.png 3
echo "docs/quarnel.png"
