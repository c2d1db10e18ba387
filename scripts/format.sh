#!/usr/bin/env bash
# Formats the project's C++ sources with the root .clang-format. With --check it changes
# nothing, names every file whose layout differs, and fails; the test command runs it that way
# so a layout change never reaches a review.
# The layout depends on the formatter's version, so one version is required: the one the
# install script installs.
set -euo pipefail
cd "$(dirname "$0")/.."

required=14
check=no
case "${1:-}" in
  --check) check=yes ;;
  "") ;;
  *) echo "usage: scripts/format.sh [--check]" >&2; exit 2 ;;
esac

formatter="${CLANG_FORMAT:-clang-format-$required}"
if ! command -v "$formatter" >/dev/null; then
  echo "format.sh: $formatter not found (scripts/install-deps.sh installs it)" >&2
  exit 2
fi
version=$("$formatter" --version | sed -n 's/.*version \([0-9]*\)\..*/\1/p')
if [ "$version" != "$required" ]; then
  echo "format.sh: clang-format $required is required, $formatter is version $version" >&2
  exit 2
fi

if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
else
  mapfile -t files < <(find . -path ./build -prune -o -path './build-*' -prune -o \
    \( -name '*.cpp' -o -name '*.h' \) -print | sort)
fi

if [ "$check" = no ]; then
  "$formatter" -i -- "${files[@]}"
  exit 0
fi

unformatted=()
for f in "${files[@]}"; do
  "$formatter" --dry-run --Werror -- "$f" >/dev/null 2>&1 || unformatted+=("$f")
done
if [ ${#unformatted[@]} -gt 0 ]; then
  echo "format.sh: ${#unformatted[@]} file(s) differ from .clang-format; run scripts/format.sh:" >&2
  printf '  %s\n' "${unformatted[@]}" >&2
  exit 1
fi
echo "format.sh: ${#files[@]} files formatted"
