#!/usr/bin/env bash
# bench/run-datalog.sh [RUNS]: times quarnel-cli on a generated minute log of 1,000,000
# records (22 MB) and prints the figures side by side:
#   list to /dev/null      target: at most 1.0 s, and no slower than hexdump printing the
#                          same fields of the same file
#   repair                 target: at most 0.5 s, peak memory at most 3 x the file's size
#   check                  for reference (reads and plans, writes nothing)
# Each command runs RUNS times (default 5); the median decides, the best is shown beside it.
# Exits 1 when a target is missed.
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-5}"

scripts/setup.sh bsdextrautils time  # hexdump, /usr/bin/time
scripts/build.sh build-bench -DCMAKE_BUILD_TYPE=Release -DQUARNEL_WITH_UI=OFF \
    -DQUARNEL_BUILD_TESTS=OFF

data="${QUARNEL_BENCH_DATA:-build-bench/data}"  # the disk the repair flushes to
mkdir -p "$data"
log="$data/bench_M.dat"
work="$data/work_M.dat"
cli=build-bench/cli/quarnel-cli
build-bench/bench/make-bench-log "$log" 1000000
size=$(stat -c %s "$log")
hexfmt='1/4 "%d\t" 1/2 "%u\t" 4/4 "%.2f\t" "\n"'

# timed NAME COMMAND...: appends "seconds peak-kilobytes" of one run to $data/NAME.times.
timed() {
    local name="$1"
    shift
    /usr/bin/time -f '%e %M' -a -o "$data/$name.times" "$@" >/dev/null
}

rm -f "$data"/*.times "$work" "$work.bak"
for ((i = 0; i < runs; i++)); do
    timed list "$cli" list "$log"
    timed hexdump hexdump -v -e "$hexfmt" "$log"
    timed check "$cli" check "$log" || true  # status 1: the log needs repair
    cp "$log" "$work"
    sync "$work"
    timed repair "$cli" repair "$work"
done
rm -f "$work" "$work.bak"

# stats NAME: "best median peak-KB" over the runs. time adds a line of its own for a
# command that exits with a nonzero status: only the lines of two numbers count.
stats() {
    grep -E '^[0-9.]+ [0-9]+$' "$data/$1.times" | sort -n | awk '{ t[NR] = $1; if ($2 > m) m = $2 }
        END { printf "%s %s %d\n", t[1], t[int((NR + 1) / 2)], m }'
}
read -r list_best list_med list_kb <<<"$(stats list)"
read -r hex_best hex_med hex_kb <<<"$(stats hexdump)"
read -r check_best check_med check_kb <<<"$(stats check)"
read -r rep_best rep_med rep_kb <<<"$(stats repair)"

awk -v runs="$runs" -v size="$size" \
    -v lb="$list_best" -v lm="$list_med" -v lk="$list_kb" \
    -v hb="$hex_best" -v hm="$hex_med" -v hk="$hex_kb" \
    -v cb="$check_best" -v cm="$check_med" -v ck="$check_kb" \
    -v rb="$rep_best" -v rm="$rep_med" -v rk="$rep_kb" '
function row(name, best, med, kb, target) {
    printf "%-26s %8.2f %8.2f %11.1f   %s\n", name, best, med, kb / 1024, target
}
function verdict(ok) { return ok ? "met" : "MISSED" }
BEGIN {
    printf "minute log: 1000000 records, %d bytes; %d runs each\n\n", size, runs
    printf "%-26s %8s %8s %11s   %s\n", "", "best s", "median s", "peak MiB", "target"
    row("quarnel-cli list", lb, lm, lk, "<= 1.0 s, <= hexdump")
    row("hexdump -e (same fields)", hb, hm, hk, "")
    row("quarnel-cli repair", rb, rm, rk, "<= 0.5 s, peak <= 3 x file")
    row("quarnel-cli check", cb, cm, ck, "")
    ratio = hm > 0 ? lm / hm : 0
    mem = rk * 1024 / size
    printf "\nlist / hexdump time:           %.2f\n", ratio
    printf "repair peak memory / file size: %.2f\n\n", mem
    ok1 = lm <= 1.0 && lm <= hm
    ok2 = rm <= 0.5
    ok3 = mem <= 3.0
    printf "list target:   %s\nrepair time:   %s\nrepair memory: %s\n", verdict(ok1), verdict(ok2), verdict(ok3)
    exit !(ok1 && ok2 && ok3)
}'
