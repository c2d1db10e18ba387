#!/usr/bin/env bash
# Sets up a fresh machine, builds with warnings as errors, and runs every test through ctest.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
KAVEL_WERROR=ON scripts/build.sh
cd build
exec ctest --output-on-failure -j"$(nproc)" "$@"
