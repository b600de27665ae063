#!/usr/bin/env bash
# bench/run-datalog.sh [RUNS]: times quarnel-cli on a generated minute log of 1,000,000
# records (22 MB) and prints the figures side by side:
#   list to /dev/null      target: at most 1.0 s, and no slower than hexdump printing the
#                          same fields of the same file
#   repair                 target: at most 0.5 s and at most half the time of the same repair
#                          written with numpy (bench/repair_numpy.py), both as whole
#                          processes; peak memory at most RepairMemoryBytes (the log and 8
#                          bytes a record, each rounded up to whole 2 MiB huge pages, and
#                          4 MiB of pieces) above the program's own peak on a log of two
#                          records, and 256 KiB for what varies from run to run (the
#                          allocator's header page of each block, the libraries' pages
#                          touched); printed as bytes a record
#   check                  for reference (reads and plans, writes nothing)
# Each command runs RUNS times (default 5); the median decides, the best is shown beside it.
# Then, on a minute log of 50,000,000 records (1.1 GB; QUARNEL_BENCH_BIG_RECORDS to change),
# how long a writer that opens the log during its repair is held at open(), for reference,
# and how long the repair takes to give way to Ctrl+C and Ctrl+Z at moments spread over it
# (target: about a second). Exits 1 when a target is missed.
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-5}"

scripts/setup.sh bsdextrautils time python3 python3-numpy  # hexdump, /usr/bin/time, numpy
scripts/build.sh build-bench -DCMAKE_BUILD_TYPE=Release -DQUARNEL_WITH_UI=OFF \
    -DQUARNEL_BUILD_TESTS=OFF

data="${QUARNEL_BENCH_DATA:-build-bench/data}"  # the disk the repair flushes to
mkdir -p "$data"
log="$data/bench_M.dat"
work="$data/work_M.dat"
cli=build-bench/cli/quarnel-cli
# Debian's own interpreter, isolated from the environment's, with Debian's numpy.
numpy=(/usr/bin/python3 -I bench/repair_numpy.py)
build-bench/bench/make-bench-log "$log" 1000000
size=$(stat -c %s "$log")
records=$((size / 22))  # a minute record's bytes
# The program's own memory, which no log's size changes: its peak on a repair of a log of
# two records, the second minute first.
tiny="$data/tiny_M.dat"
tiny_work="$data/tiny-work_M.dat"
build-bench/bench/make-bench-log "$tiny.in-order" 2
{ tail -c 22 "$tiny.in-order"; head -c 22 "$tiny.in-order"; } >"$tiny"
rm -f "$tiny.in-order"
hexfmt='1/4 "%d\t" 1/2 "%u\t" 4/4 "%.2f\t" "\n"'

# fresh_copy: the generated log at $work, on the disk, with no backup beside it.
fresh_copy() {
    rm -f "$work" "$work.bak"
    cp "$log" "$work"
    sync "$work"
}

# The yardstick must do the same repair: the same new log and the same backup.
fresh_copy
"$cli" repair "$work" >/dev/null
mv "$work" "$data/by-cli"
mv "$work.bak" "$data/by-cli.bak"
fresh_copy
"${numpy[@]}" "$work"
if ! cmp -s "$work" "$data/by-cli" || ! cmp -s "$work.bak" "$data/by-cli.bak"; then
    echo "bench/repair_numpy.py does not repair as quarnel-cli does" >&2
    exit 1
fi
rm -f "$data/by-cli" "$data/by-cli.bak"

# timed NAME COMMAND...: appends "seconds peak-kilobytes user-seconds system-seconds" of one
# run to $data/NAME.times.
timed() {
    local name="$1"
    shift
    /usr/bin/time -f '%e %M %U %S' -a -o "$data/$name.times" "$@" >/dev/null
}

rm -f "$data"/*.times
for ((i = 0; i < runs; i++)); do
    timed list "$cli" list "$log"
    timed hexdump hexdump -v -e "$hexfmt" "$log"
    timed check "$cli" check "$log" || true  # status 1: the log needs repair
    fresh_copy
    timed repair "$cli" repair "$work"
    rm -f "$tiny_work" "$tiny_work.bak"
    cp "$tiny" "$tiny_work"
    timed base "$cli" repair "$tiny_work"
    fresh_copy
    timed numpy "${numpy[@]}" "$work"
done
rm -f "$work" "$work.bak" "$tiny" "$tiny_work" "$tiny_work.bak"

# stats NAME: run_stats (bench/stats.sh) of NAME's runs.
# shellcheck source=bench/stats.sh
source bench/stats.sh  # from the top, where the script has gone
stats() {
    run_stats "$data/$1.times"
}
read -r list_best list_med list_kb list_u list_s <<<"$(stats list)"
read -r hex_best hex_med hex_kb hex_u hex_s <<<"$(stats hexdump)"
read -r check_best check_med check_kb check_u check_s <<<"$(stats check)"
read -r rep_best rep_med rep_kb rep_u rep_s <<<"$(stats repair)"
read -r np_best np_med np_kb np_u np_s <<<"$(stats numpy)"
read -r _ _ base_kb _ _ <<<"$(stats base)"

# The writer: a large log, repaired while a writer knocks (bench-writer-wait opens the log
# to append once the repair has had it open for 200 ms). The log is made once per run of
# this script; each knock gets a fresh copy of it.
big_records="${QUARNEL_BENCH_BIG_RECORDS:-50000000}"
big="$data/big_M.dat"
big_work="$data/big-work_M.dat"
build-bench/bench/make-bench-log "$big" "$big_records"
big_size=$(stat -c %s "$big")
writer_runs=3
rm -f "$data/writer.lines"
for ((i = 0; i < writer_runs; i++)); do
    rm -f "$big_work" "$big_work.bak"
    cp "$big" "$big_work"
    sync "$big_work"
    build-bench/bench/bench-writer-wait "$cli" "$big_work" 200 >>"$data/writer.lines" 2>&1 || true
done
# The stops: Ctrl+C and Ctrl+Z at moments spread over the repair (the read, the plan, the
# write and the flush), each answered within about a second.
rm -f "$data/stop.lines"
for delay in 100 700 1400 2100 2800; do
    for how in int tstp; do
        rm -f "$big_work" "$big_work.bak"
        cp "$big" "$big_work"
        build-bench/bench/bench-writer-wait "$cli" "$big_work" "$delay" "$how" \
            >>"$data/stop.lines" 2>&1 || true
    done
done
rm -f "$big" "$big_work" "$big_work.bak"
stop_worst=$(sed -n 's/.*gave way in \([0-9.]*\) ms.*/\1/p' "$data/stop.lines" |
    sort -n | tail -n1)
writer_ms=$(sed -n 's/^writer held at open: \([0-9.]*\) ms.*/\1/p' "$data/writer.lines" |
    sort -n | awk '{ t[NR] = $1 } END { print NR ? t[int((NR + 1) / 2)] : "-1" }')

awk -v runs="$runs" -v size="$size" -v records="$records" -v base="$base_kb" \
    -v lb="$list_best" -v lm="$list_med" -v lk="$list_kb" -v lu="$list_u" -v ls="$list_s" \
    -v hb="$hex_best" -v hm="$hex_med" -v hk="$hex_kb" -v hu="$hex_u" -v hs="$hex_s" \
    -v cb="$check_best" -v cm="$check_med" -v ck="$check_kb" -v cu="$check_u" -v cs="$check_s" \
    -v rb="$rep_best" -v rm="$rep_med" -v rk="$rep_kb" -v ru="$rep_u" -v rs="$rep_s" \
    -v nb="$np_best" -v nm="$np_med" -v nk="$np_kb" -v nu="$np_u" -v ns="$np_s" '
function row(name, best, med, kb, user, sys, target) {
    printf "%-28s %7.2f %8.2f %7.2f %7.2f %9.1f   %s\n", name, best, med, user, sys, kb / 1024, target
}
function verdict(ok) { return ok ? "met" : "MISSED" }
BEGIN {
    printf "minute log: 1000000 records, %d bytes; %d runs each\n\n", size, runs
    printf "%-28s %7s %8s %7s %7s %9s   %s\n", "", "best s", "median s", "user s", "sys s",
        "peak MiB", "target"
    row("quarnel-cli list", lb, lm, lk, lu, ls, "<= 1.0 s, <= hexdump")
    row("hexdump -e (same fields)", hb, hm, hk, hu, hs, "")
    row("quarnel-cli repair", rb, rm, rk, ru, rs, "<= 0.5 s, <= 0.5 x numpy; peak below")
    row("numpy repair (python3)", nb, nm, nk, nu, ns, "")
    row("quarnel-cli check", cb, cm, ck, cu, cs, "")
    ratio = hm > 0 ? lm / hm : 0
    rnp = nm > 0 ? rm / nm : 0
    # RepairMemoryBytes: the log and one 8-byte index entry a record, each a block of whole
    # huge pages, and 4 MiB of pieces.
    huge = 2 * 1048576
    pieces = 4 * 1048576
    log_block = int((size + huge - 1) / huge) * huge
    index_block = int((8 * records + huge - 1) / huge) * huge
    need = log_block + index_block + pieces
    slack = 256 * 1024
    above = (rk - base) * 1024
    printf "\nlist / hexdump time:           %.2f\n", ratio
    printf "repair / numpy repair time:    %.2f\n", rnp
    printf "repair peak memory:            %.2f bytes a record (%.1f MiB) above the program'"'"'s own %.1f MiB\n",
        above / records, above / 1048576, base / 1024
    printf "  target, at most:             %.2f bytes a record (%.1f MiB): the log'"'"'s %.0f, 8 of index,\n",
        (need + slack) / records, (need + slack) / 1048576, size / records
    printf "                               %.2f of rounding to huge pages, %.2f of 4 MiB of pieces\n",
        (log_block + index_block - size - 8 * records) / records, pieces / records
    printf "                               (RepairMemoryBytes), and %.2f of 256 KiB for what varies\n",
        slack / records
    printf "  repair peak / file size:     %.2f (the whole process)\n\n", rk * 1024 / size
    ok1 = lm <= 1.0 && lm <= hm
    ok2 = rm <= 0.5 && rm <= 0.5 * nm
    ok3 = above <= need + slack
    printf "list target:   %s\n", verdict(ok1)
    printf "repair <= 0.5 s and <= 0.5 x numpy: %s\n", verdict(ok2)
    printf "repair memory: %s\n", verdict(ok3)
    exit !(ok1 && ok2 && ok3)
}' && status=0 || status=$?

printf '\nminute log of %s records, %s bytes, repaired while a writer opens it to append:\n' \
    "$big_records" "$big_size"
sed 's/^/  /' "$data/writer.lines"
printf 'writer held at open (median of %d): %s ms\n' "$writer_runs" "$writer_ms"
printf '\nthe same log, Ctrl+C (SIGINT) and Ctrl+Z (SIGTSTP) during its repair:\n'
sed 's/^/  /' "$data/stop.lines"
printf 'slowest to give way: %s ms (target: about a second)\n' "${stop_worst:--1}"
exit "$status"
