#!/usr/bin/env bash
# Builds Quarnel for Windows (scripts/build-windows.sh) and tests it under wine, in a wine
# prefix of its own that it removes afterwards:
#   1. the test suites that the Windows build has, through CTest with wine as the emulator,
#      the window's tests on a virtual display;
#   2. the companion against the Linux build's on the sample logs and on logs of awkward
#      contents: the same bytes out, the same files left;
#   3. the installer: installs silently, then uninstalls, leaving nothing behind.
# One summary ends the output; the exit status is 0 only when every part passed.
#   bash scripts/test-windows.sh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --windows
bash scripts/build-windows.sh

dir=build-windows
prefix=$(mktemp -d /tmp/quarnel-wine.XXXXXX)
export WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export LC_ALL=C.UTF-8
cleanup() {
    wineserver -k 2>/dev/null || true
    rm -rf "$prefix"
}
trap cleanup EXIT
echo "=== windows: a wine prefix in $prefix"
results=()
result() { results+=("$1 $2"); }

echo "=== windows: test suites"
# The prefix is made and its wineserver started on the virtual display the tests use: a
# wineserver started without one can make no top-level window for the rest of its life.
# The registry files give wine the fonts that a Traditional Chinese Windows has.
if scripts/build.sh "$dir" -DQUARNEL_BUILD_TESTS=ON; then
    # shellcheck disable=SC2016 # expanded by the shell under xvfb-run
    if xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
        wineboot -i >/dev/null 2>&1 || true
        wineserver -p
        for reg in packaging/windows/*.reg tests/windows/*.reg; do
            [ -f "$reg" ] && wine regedit /S "$(winepath -w "$reg")"
        done
        cd "$1" && ctest --output-on-failure -j "$(nproc)" --output-junit junit.xml
        status=$?
        wineserver -k
        exit "$status"' windows-suites "$dir"; then
        result suites passed
    else
        result suites failed
    fi
else
    result suites build-failed
fi

echo "=== windows: the companion against the Linux build's"
linux="$dir/linux"
odd="$dir/odd-logs"
if scripts/build.sh "$linux" -DCMAKE_BUILD_TYPE=Release -DQUARNEL_WITH_UI=OFF \
    -DQUARNEL_BUILD_TESTS=OFF -DQUARNEL_BUILD_BENCH=OFF -- quarnel-cli make-odd-logs &&
    rm -rf "$odd" && mkdir -p "$odd" && "$linux/tools/make-odd-logs" "$odd" &&
    tests/windows/compare-companion.sh "$linux/cli/quarnel-cli" "$dir/cli/quarnel-cli.exe" \
        samples "$odd"; then
    result companion passed
else
    result companion failed
fi

echo "=== windows: the installer"
if tests/windows/check-installer.sh "$dir"/Quarnel-*-setup.exe; then
    result installer passed
else
    result installer failed
fi

echo
echo "=== Windows summary"
status=0
for r in "${results[@]}"; do
    read -r name outcome <<<"$r"
    echo "$name: $outcome"
    [ "$outcome" = passed ] || status=1
done
if [ -f "$dir/junit.xml" ]; then
    awk '/<testcase /{t++} /status="fail"/{f++} END{printf "suites: %d tests, %d failed\n", t, f}' \
        "$dir/junit.xml"
fi
exit "$status"
