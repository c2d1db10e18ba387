#!/usr/bin/env bash
# Sets up a fresh machine, builds, and starts the shell with any arguments given.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
exec build/kavel-worldloom "$@"
