#!/usr/bin/env bash
# Configures and builds both binaries, the tests and the benchmarks into build/, or into the
# folder named by KAVEL_BUILD_DIR (relative to the project's root).
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${KAVEL_BUILD_DIR:-build}"
"${CMAKE:-cmake}" -S . -B "$dir" -G Ninja -DKAVEL_WERROR="${KAVEL_WERROR:-OFF}" \
  -DKAVEL_SANITIZE="${KAVEL_SANITIZE:-OFF}" >/dev/null
"${CMAKE:-cmake}" --build "$dir"
