#!/usr/bin/env bash
# scripts/build.sh BUILD_DIR [cmake arguments...]: configures and builds the project.
set -euo pipefail
cd "$(dirname "$0")/.."
dir="$1"
shift
cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
cmake --build "$dir" -j "$(nproc)"
