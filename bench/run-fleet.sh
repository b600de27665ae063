#!/usr/bin/env bash
# bench/run-fleet.sh [RUNS]: times quarnel-cli check over a fleet of 1,000 minute logs of
# 20,000 records (50 station folders of 20 logs, 440,000,000 bytes), named by one folder
# argument, with one job and with two:
#   check --json -j 1 FLEET / -j 2 FLEET, page cache warm
#                          target: -j 2 at least 1.6 times as fast as -j 1, when this
#                          process may use at least 2 processors (else not checked)
#   the same, cold         the fleet's own files dropped from the page cache before each run
#                          (bench-drop-cache: posix_fadvise DONTNEED), for reference
#   check -j 1 / -j 2 without --json, warm, for reference
# Each command runs RUNS times (default 5), one job and two taking turns at going first; the
# median decides, the best is shown beside it. Before timing, the outputs of -j 1 and -j 2
# must be the same bytes and name every log. Exits 1 when the target is missed.
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-5}"

scripts/setup.sh time  # /usr/bin/time
scripts/build.sh build-bench -DCMAKE_BUILD_TYPE=Release -DQUARNEL_WITH_UI=OFF \
    -DQUARNEL_BUILD_TESTS=OFF -- quarnel-cli make-bench-fleet bench-drop-cache

cli=build-bench/cli/quarnel-cli
drop=build-bench/bench/bench-drop-cache
out=build-bench/fleet-runs
mkdir -p "$out"

# The fleet is made once and kept for the next run of this script. It is made anew when the
# generator's source or arguments changed, or when any of its files did (a name, a size or a
# time: a repair run on it, say): the stamp holds all three and the generator's summary.
fleet=build-bench/fleet
stamp=build-bench/fleet.made
stations=50
logs_each=20
records=20000
fingerprint() {
    find "$fleet" -printf '%P %s %T@\n' | LC_ALL=C sort | sha256sum | cut -d' ' -f1
}
maker="make-bench-fleet $stations $logs_each $records $(sha256sum bench/MakeBenchFleet.cpp |
    cut -d' ' -f1)"
if [ ! -d "$fleet" ] || [ ! -f "$stamp" ] || [ "$(sed -n 1p "$stamp")" != "$maker" ] ||
    [ "$(sed -n 3p "$stamp")" != "$(fingerprint)" ]; then
    echo "Making the fleet in $fleet ..."
    rm -rf "$fleet" "$stamp"
    summary=$(build-bench/bench/make-bench-fleet "$fleet" "$stations" "$logs_each" "$records")
    printf '%s\n%s\n%s\n' "$maker" "$summary" "$(fingerprint)" >"$stamp"
fi
# "1000 logs, 667 needing repair, 440000000 bytes"
read -r logs needing bytes <<<"$(sed -n 2p "$stamp" | awk '{ print $1, $3, $6 }')"
expect=0  # check's status: 1 when a log needs repair
((needing == 0)) || expect=1

# check_once NAME ARGS...: one untimed check of the fleet, its output kept in $out/NAME.out;
# any status but the expected one ends the script with check's own words.
check_once() {
    local name="$1" status=0
    shift
    "$cli" check "$@" "$fleet" >"$out/$name.out" 2>"$out/$name.err" || status=$?
    if ((status != expect)); then
        echo "quarnel-cli check $* $fleet: exit status $status, expected $expect:" >&2
        head -n 5 "$out/$name.err" >&2
        exit 1
    fi
}
# Both jobs settings must say the same, byte for byte, of every log; these runs also fill the
# page cache for the first warm run.
check_once json-j1 --json -j 1
check_once json-j2 --json -j 2
check_once plain-j1 -j 1
check_once plain-j2 -j 2
if ! cmp -s "$out/json-j1.out" "$out/json-j2.out" ||
    ! cmp -s "$out/plain-j1.out" "$out/plain-j2.out"; then
    echo "quarnel-cli check prints otherwise with -j 2 than with -j 1 (see $out)" >&2
    exit 1
fi
lines=$(wc -l <"$out/json-j1.out")
changes=$(grep -c '"would_change": *true' "$out/json-j1.out" || true)
if ((lines != logs || changes != needing)); then
    echo "quarnel-cli check --json: $lines lines, $changes needing repair;" \
        "the fleet has $logs logs, $needing needing repair" >&2
    exit 1
fi

# The processors this process may use: its affinity mask (nproc without the OpenMP
# variables, which it would heed) and the cgroup v2 quotas of its group and those above.
cpus=$(env -u OMP_NUM_THREADS -u OMP_THREAD_LIMIT nproc)
group=$(sed -n 's/^0:://p' /proc/self/cgroup)
dir="/sys/fs/cgroup${group%/}"
while [ -n "$group" ]; do
    if [ -r "$dir/cpu.max" ]; then
        read -r quota period <"$dir/cpu.max"
        if [ "$quota" != max ]; then
            cpus=$(awk -v c="$cpus" -v q="$quota" -v p="$period" \
                'BEGIN { print (q / p < c) ? q / p : c }')
        fi
    fi
    [ "$dir" != /sys/fs/cgroup ] || break
    dir=$(dirname "$dir")
done

# timed NAME ARGS...: appends "seconds peak-kilobytes user-seconds system-seconds" of one
# check of the fleet to $out/NAME.times.
timed() {
    local name="$1" status=0
    shift
    /usr/bin/time -f '%e %M %U %S' -a -o "$out/$name.times" "$cli" check "$@" "$fleet" \
        >/dev/null 2>"$out/timed.err" || status=$?
    if ((status != expect)); then
        echo "quarnel-cli check $* $fleet: exit status $status, expected $expect:" >&2
        head -n 5 "$out/timed.err" >&2
        exit 1
    fi
}
# cold: the fleet's pages out of the cache, the number of its bytes still cached kept.
cold() {
    "$drop" "$fleet" | awk '{ print $5 }' >>"$out/cached.bytes"
}

rm -f "$out"/*.times "$out/cached.bytes"
"$drop" --sync "$fleet" >/dev/null  # written out, so that the drops let go of every page
load_before=$(cut -d' ' -f1 /proc/loadavg)
for ((i = 0; i < runs; i++)); do
    jobs=(1 2)
    ((i % 2 == 0)) || jobs=(2 1)
    for j in "${jobs[@]}"; do
        timed "json-j$j" --json -j "$j"  # warm: the run before read the whole fleet
    done
    for j in "${jobs[@]}"; do
        timed "plain-j$j" -j "$j"
    done
    for j in "${jobs[@]}"; do
        cold
        timed "cold-j$j" --json -j "$j"
    done
done
load_after=$(cut -d' ' -f1 /proc/loadavg)
cached_max=$(sort -n "$out/cached.bytes" | tail -n1)

# stats NAME: run_stats (bench/stats.sh) of NAME's runs.
# shellcheck source=bench/stats.sh
source bench/stats.sh  # from the top, where the script has gone
stats() {
    run_stats "$out/$1.times"
}

{
    stats json-j1
    stats json-j2
    stats plain-j1
    stats plain-j2
    stats cold-j1
    stats cold-j2
} | awk -v runs="$runs" -v logs="$logs" -v stations="$stations" -v records="$records" \
    -v bytes="$bytes" -v needing="$needing" -v cpus="$cpus" -v lb="$load_before" \
    -v la="$load_after" -v cached="$cached_max" '
{ best[NR] = $1; med[NR] = $2; kb[NR] = $3; user[NR] = $4; sys[NR] = $5 }
function row(name, k) {
    printf "%-28s %7.2f %8.2f %7.2f %7.2f %9.1f\n", name, best[k], med[k], user[k], sys[k],
        kb[k] / 1024
}
function ratio(k) { return med[k + 1] > 0 ? med[k] / med[k + 1] : 0 }
END {
    printf "fleet: %d minute logs of %d records in %d folders, %d bytes, %d needing repair\n",
        logs, records, stations, bytes, needing
    printf "%d runs each; processors this process may use: %s; load average %s before, %s after\n\n",
        runs, cpus, lb, la
    printf "%-28s %7s %8s %7s %7s %9s\n", "", "best s", "median s", "user s", "sys s", "peak MiB"
    row("check --json -j 1, warm", 1)
    row("check --json -j 2, warm", 2)
    row("check -j 1, warm", 3)
    row("check -j 2, warm", 4)
    row("check --json -j 1, cold", 5)
    row("check --json -j 2, cold", 6)
    printf "\n-j 1 / -j 2, --json, warm:    %.2f   (target: at least 1.60)\n", ratio(1)
    printf "-j 1 / -j 2, plain, warm:     %.2f\n", ratio(3)
    printf "-j 1 / -j 2, --json, cold:    %.2f\n", ratio(5)
    printf "fleet bytes still cached after a drop: at most %d\n\n", cached
    if (cpus < 2) {
        printf "target not checked: this process may use only %s processor(s)\n", cpus
        exit 0
    }
    ok = ratio(1) >= 1.6
    printf "-j 2 at least 1.6 x as fast as -j 1: %s\n", ok ? "met" : "MISSED"
    exit !ok
}'
