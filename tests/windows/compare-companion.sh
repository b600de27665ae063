#!/usr/bin/env bash
# tests/windows/compare-companion.sh LINUX_CLI WINDOWS_CLI DIR...: runs every command of the
# companion on every log in the DIRs (and on a missing log, a folder and a name without a
# kind letter) with both builds, the Windows one under wine, in twin folders, and fails on
# any difference in standard output, standard error, exit status or the files a repair
# leaves behind. Both builds are given the same relative names, so that what they print is
# comparable byte for byte.
set -euo pipefail
linux=$(realpath "$1")
windows=$(realpath "$2")
shift 2
# wine hands the arguments on in the locale's character set: UTF-8 for the non-ASCII names.
export LC_ALL=C.UTF-8
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/lin" "$work/win"
for dir in "$@"; do
    cp -- "$dir"/*.dat "$work/lin/"
    cp -- "$dir"/*.dat "$work/win/"
done
mkdir "$work/lin/folder_M.dat" "$work/win/folder_M.dat"
logs=()
for log in "$work"/lin/*.dat; do
    [ -f "$log" ] && logs+=("$(basename "$log")")
done

run() {
    local side="$1"
    shift
    local status=0
    if [ "$side" = lin ]; then
        (cd "$work/lin" && "$linux" "$@") >"$work/lin.out" 2>"$work/lin.err" || status=$?
    else
        (cd "$work/win" && wine "$windows" "$@") >"$work/win.out" 2>"$work/win.err" || status=$?
    fi
    echo "$status" >"$work/$side.status"
}

compared=0
differing=0
compare() {
    compared=$((compared + 1))
    run lin "$@"
    run win "$@"
    local part
    for part in out err status; do
        if ! cmp -s "$work/lin.$part" "$work/win.$part"; then
            differing=$((differing + 1))
            echo "differs ($part): quarnel-cli $*"
            diff "$work/lin.$part" "$work/win.$part" | head -n 10 || true
            return
        fi
    done
}

for log in "${logs[@]}"; do
    compare list "$log"
    compare list --csv "$log"
    compare check "$log"
    compare repair --dry-run "$log"
done
compare check "${logs[@]}"
compare list missing_M.dat
compare list folder_M.dat
compare repair folder_M.dat
compare list no-kind.dat
compare repair "${logs[@]}"
compare repair "${logs[@]}"  # the second time there is nothing left to do
for file in "$work"/lin/* "$work"/lin/.[!.]*; do
    [ -f "$file" ] || continue
    name=$(basename "$file")
    compared=$((compared + 1))
    if ! cmp -s "$file" "$work/win/$name"; then
        differing=$((differing + 1))
        echo "differs after the repairs: $name"
    fi
done
left=$(cd "$work/win" && ls -A | LC_ALL=C sort)
if [ "$left" != "$(cd "$work/lin" && ls -A | LC_ALL=C sort)" ]; then
    differing=$((differing + 1))
    echo "the repairs left different files:"
    diff <(cd "$work/lin" && ls -A | LC_ALL=C sort) <(echo "$left") || true
fi
echo "companion: $compared comparisons of ${#logs[@]} logs, $differing differ"
[ "$differing" -eq 0 ]
