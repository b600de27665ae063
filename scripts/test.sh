#!/usr/bin/env bash
# Sets up, builds and runs every test twice: a normal build, then one under
# AddressSanitizer and UndefinedBehaviorSanitizer with leak checking. Both phases run
# whatever the first one gives; one summary of both ends the output, and the exit status
# is 0 only when both passed.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --test

# phase NAME BUILD_DIR CMAKE_ARGS...: builds and tests; records "NAME STATUS" and the
# junit report for the summary.
results=()
phase() {
    local name="$1" dir="$2"
    shift 2
    echo "=== $name: build ($dir)"
    if ! scripts/build.sh "$dir" "$@"; then
        results+=("$name build-failed $dir")
        return
    fi
    echo "=== $name: tests"
    if (cd "$dir" && ctest --output-on-failure -j "$(nproc)" --output-junit junit.xml); then
        results+=("$name passed $dir")
    else
        results+=("$name failed $dir")
    fi
}

phase "normal" build -DCMAKE_BUILD_TYPE=Release -DQUARNEL_BUILD_TESTS=ON \
    -DQUARNEL_BUILD_BENCH=ON
phase "sanitizers" build-asan -DCMAKE_BUILD_TYPE=Debug -DQUARNEL_SANITIZE=ON \
    -DQUARNEL_BUILD_TESTS=ON -DQUARNEL_BUILD_BENCH=OFF

# counts JUNIT: "tests failed skipped", then one "  skipped NAME: REASON" line per skip.
counts() {
    awk '
        /<testcase / {
            name = $0; sub(/.*<testcase name="/, "", name); sub(/".*/, "", name)
            status = $0; sub(/.*status="/, "", status); sub(/".*/, "", status)
            ++tests; current = ""
            if (status == "fail") ++failed
            else if (status != "run") { ++skipped; current = name; reason[name] = "no reason given" }
        }
        current != "" && want { reason[current] = $0; sub(/^[ \t]+/, "", reason[current]); want = 0 }
        current != "" && /: Skipped$/ { want = 1 }
        END {
            printf "%d %d %d\n", tests, failed, skipped
            for (n in reason) printf "  skipped %s: %s\n", n, reason[n]
        }' "$1"
}

echo
echo "=== Summary"
status=0
for result in "${results[@]}"; do
    read -r name outcome dir <<<"$result"
    if [ "$outcome" = build-failed ]; then
        echo "$name: the build failed"
        status=1
        continue
    fi
    [ "$outcome" = passed ] || status=1
    if [ -f "$dir/junit.xml" ]; then
        report=$(counts "$dir/junit.xml")
        read -r tests failed skipped <<<"$(head -n1 <<<"$report")"
        echo "$name: $outcome: $((tests - failed - skipped)) passed, $failed failed, $skipped skipped of $tests"
        tail -n +2 <<<"$report"
    else
        echo "$name: $outcome"
    fi
done
exit "$status"
