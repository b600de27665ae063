#!/usr/bin/env bash
# tests/windows/compare-companion.sh LINUX_CLI WINDOWS_CLI DIR...: runs every command of the
# companion on every log in the DIRs (and on a missing log, a folder and a name without a
# kind letter) with both builds, the Windows one under wine, in twin folders, and fails on
# any difference in standard output, standard error, exit status or the files a repair
# leaves behind. Both builds are given the same relative names, so that what they print is
# comparable byte for byte. Then check and repair walk a tree of the same logs in
# subfolders, beside files that are no logs; there Windows joins names with '\' where
# Linux has '/', and only that is made alike before the outputs are compared.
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

# A tree of the same logs, dealt in turn into fleet/, fleet/a/ and fleet/b/c/, beside a
# file that is no log, a backup and a name whose two kind letters differ. Walks sort a
# folder's name with the separator after it, '/' or '\': a log in fleet/ whose name starts
# with "a" or "b" and then a character between the two would sort apart, so it goes below.
fleet_dirs=(fleet fleet/a fleet/b/c)
for side in lin win; do
    mkdir -p "$work/$side/fleet/a" "$work/$side/fleet/b/c"
    i=0
    for log in "${logs[@]}"; do
        into=${fleet_dirs[i % 3]}
        if [ "$into" = fleet ] && [[ $log == [ab][/-\\]* ]]; then
            into=fleet/a
        fi
        cp -- "$work/lin/$log" "$work/$side/$into/"
        i=$((i + 1))
    done
    echo "not a log" >"$work/$side/fleet/notes.txt"
    cp -- "$work/lin/${logs[0]}" "$work/$side/fleet/a/${logs[0]}.bak"
    cp -- "$work/lin/${logs[0]}" "$work/$side/fleet/b/kind_M.other_H.dat"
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
differs() {
    local part
    for part in out err status; do
        if ! cmp -s "$work/$1.$part" "$work/$2.$part"; then
            differing=$((differing + 1))
            echo "differs ($part): $3"
            diff "$work/$1.$part" "$work/$2.$part" | head -n 10 || true
            return
        fi
    done
}
compare() {
    compared=$((compared + 1))
    run lin "$@"
    run win "$@"
    differs lin win "quarnel-cli $*"
}

# The folder cases: the Windows side's paths with '/' for each '\', which JSON Lines write
# as two and the text as one (the tree has no name that either escapes otherwise).
compare_folder() {
    compared=$((compared + 1))
    run lin "$@"
    run win "$@"
    local out='s/\\/\//g'
    case " $* " in *" --json "*) out='s/\\\\/\//g' ;; esac
    sed -e "$out" "$work/win.out" >"$work/win-alike.out"
    sed -e 's/\\/\//g' "$work/win.err" >"$work/win-alike.err"
    cp "$work/win.status" "$work/win-alike.status"
    differs lin win-alike "quarnel-cli $*"
}

# Windows on its own: -j 2 prints the very bytes of -j 1.
same_at_any_jobs() {
    compared=$((compared + 1))
    local part
    run win "$@" -j 1
    for part in out err status; do
        mv "$work/win.$part" "$work/win-j1.$part"
    done
    run win "$@" -j 2
    differs win-j1 win "quarnel-cli $* -j 2 against -j 1 (Windows)"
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

compare_folder check fleet
compare_folder check --json fleet
compare_folder check --json -j 2 fleet
compare_folder check fleet/b/ fleet/a
same_at_any_jobs check --json fleet
same_at_any_jobs repair --dry-run fleet
compare_folder repair --dry-run --json fleet
compare_folder repair --json -j 2 fleet
compare_folder repair -j 2 fleet  # the second time there is nothing left to do

# What the repairs left, in the twin folders and every folder below them.
while IFS= read -r -d '' file; do
    name=${file#"$work/lin/"}
    compared=$((compared + 1))
    if ! cmp -s "$file" "$work/win/$name"; then
        differing=$((differing + 1))
        echo "differs after the repairs: $name"
    fi
done < <(find "$work/lin" -type f -print0)
files_left() { (cd "$work/$1" && find . -mindepth 1 | LC_ALL=C sort); }
if [ "$(files_left win)" != "$(files_left lin)" ]; then
    differing=$((differing + 1))
    echo "the repairs left different files:"
    diff <(files_left lin) <(files_left win) || true
fi
echo "companion: $compared comparisons of ${#logs[@]} logs, $differing differ"
[ "$differing" -eq 0 ]
