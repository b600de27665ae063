#!/bin/sh
# check_no_display.sh QUARNEL: without any display, the command line is still read first:
# a wrong one exits 2, --help and --version 0, and only a right one needs the display (1).
quarnel="$1"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
failed=0
expect() {
    want="$1"
    shift
    "$quarnel" "$@" >/dev/null 2>&1
    got=$?
    if [ "$got" -ne "$want" ]; then
        echo "quarnel $*: exit $got, want $want"
        failed=1
    fi
}
expect 2 --bogus
expect 2 a_M.dat b_M.dat
expect 2 -platform xcb --bogus
expect 0 --help
expect 0 --version
expect 1
expect 1 -style fusion a_M.dat
"$quarnel" 2>&1 | grep -q "no display" || { echo "no one-line display message"; failed=1; }
exit "$failed"
