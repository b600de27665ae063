#!/usr/bin/env bash
# scripts/build.sh BUILD_DIR [cmake arguments...] [-- TARGET...]: configures the project
# with Ninja and builds the given targets (all without them), showing its progress.
set -euo pipefail
cd "$(dirname "$0")/.."
dir="$1"
shift
configure=()
targets=()
while (($#)); do
    if [ "$1" = -- ]; then
        shift
        targets=("$@")
        break
    fi
    configure+=("$1")
    shift
done
echo "Configuring $dir ..."
cmake -S . -B "$dir" -G Ninja "${configure[@]}" >/dev/null
if ((${#targets[@]})); then
    cmake --build "$dir" -j "$(nproc)" --target "${targets[@]}"
else
    cmake --build "$dir" -j "$(nproc)"
fi
