#!/usr/bin/env bash
# Fails on an include that climbs out of its folder ("../"). The include roots of the libraries
# keep every layer from seeing what it does not link, but a quoted include is looked up beside
# its own file first, and a climb from there would reach any folder of the tree unchecked. Every
# include of the project is spelled from the project's root, or names a file of its own folder.
set -euo pipefail
cd "$(dirname "$0")/.."

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
else
  mapfile -t files < <(find . -path ./build -prune -o -path './build-*' -prune -o \
    \( -name '*.cpp' -o -name '*.h' \) -print | sort)
fi

climbing=$(grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*/)?\.\.(/|")' -- "${files[@]}" || true)
if [ -n "$climbing" ]; then
  echo "check-includes.sh: an include climbs out of its folder; spell it from the project's root:" >&2
  sed 's/^/  /' <<<"$climbing" >&2
  exit 1
fi
echo "check-includes.sh: no include of ${#files[@]} files climbs out of its folder"
