#!/usr/bin/env bash
# Makes the README's pictures, taken under Xvfb so that they need no desktop, with neutral
# paths as titles:
#   docs/quarnel.png  the window enlarged, listing a sample log sorted by "Last Value";
#   docs/chart.png    the window beside its chart of a day's samples (an hour missing, some
#                     records marked), sorted by "Last Value" from the highest, the top row
#                     selected, and the chart pointing at it with the cursor resting there.
#   scripts/screenshot.sh [LOG]     (the log of docs/quarnel.png; default samples/sample_M.dat)
set -euo pipefail
cd "$(dirname "$0")/.."
log="${1:-samples/sample_M.dat}"
scripts/setup.sh
scripts/build.sh build -DCMAKE_BUILD_TYPE=Release
mkdir -p docs
xvfb=(xvfb-run -a -s "-screen 0 1600x1000x24 -dpi 96")
"${xvfb[@]}" build/app/quarnel-screenshot --size 960x560 --shown-path /srv/logs/station_M.dat \
    "$log" docs/quarnel.png 3
echo "docs/quarnel.png"
day="$(mktemp -d)"
trap 'rm -rf "$day"' EXIT
build/chart/quarnel-chart-screenshot --write-log "$day/station_X.dat"
"${xvfb[@]}" build/app/quarnel-screenshot --size 560x560 --shown-path /srv/logs/station_X.dat \
    --chart 900x560 --select 0 "$day/station_X.dat" docs/chart.png 3 3
echo "docs/chart.png"
