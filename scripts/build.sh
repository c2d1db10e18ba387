#!/usr/bin/env bash
# Configures and builds into build/, or into the folder named by KAVEL_BUILD_DIR (relative to the
# project's root): the targets named as arguments, or else everything (both programs, the
# stand-in, the tests and the benchmarks).
#   scripts/build.sh [target...]
# Warnings are errors in every build the scripts make (KAVEL_WERROR=OFF turns that off). The
# flags are the same for run.sh, try.sh, test.sh and this script, so that none of them compiles
# again what another one built.
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${KAVEL_BUILD_DIR:-build}"
"${CMAKE:-cmake}" -S . -B "$dir" -G Ninja -DKAVEL_WERROR="${KAVEL_WERROR:-ON}" \
  -DKAVEL_SANITIZE="${KAVEL_SANITIZE:-OFF}" >/dev/null
targets=()
for target in "$@"; do targets+=(--target "$target"); done
"${CMAKE:-cmake}" --build "$dir" "${targets[@]}"
