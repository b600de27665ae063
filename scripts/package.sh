#!/usr/bin/env bash
# Builds the Debian package, quarnel_<version>_<arch>.deb, in the build folder and checks
# it with lintian, which it installs first if missing. Errors fail the script; lintian's
# warnings and notes are printed for the reader.
#   bash scripts/package.sh
# Then: sudo apt-get install ./build/quarnel_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --package
# The package holds the program, not its tests.
scripts/build.sh build -DCMAKE_BUILD_TYPE=Release -DQUARNEL_BUILD_TESTS=OFF \
    -DQUARNEL_BUILD_BENCH=OFF
rm -f build/quarnel_*.deb
cmake --build build --target package
deb=$(ls build/quarnel_*.deb)
lintian --fail-on error --info --display-info "$deb"
echo "$deb"
