#!/usr/bin/env bash
# Configures and builds both binaries, the tests and the benchmarks into build/.
set -euo pipefail
cd "$(dirname "$0")/.."
"${CMAKE:-cmake}" -S . -B build -G Ninja -DKAVEL_WERROR="${KAVEL_WERROR:-OFF}" >/dev/null
"${CMAKE:-cmake}" --build build
