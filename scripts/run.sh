#!/usr/bin/env bash
# Sets up a fresh machine, builds the program (and nothing else), and starts it with any
# arguments given.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh kavel-worldloom
exec build/kavel-worldloom "$@"
