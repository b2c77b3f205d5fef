#!/usr/bin/env bash
# Fails when a C++ source or header of the repository differs from what clang-format makes of it
# with the repository's .clang-format, and names each such file. `--fix` formats them instead.
set -euo pipefail
cd "$(dirname "$0")/.."

formatter=${CLANG_FORMAT:-clang-format}
mapfile -t files < <(git ls-files '*.cpp' '*.h')

if [ "${1:-}" = "--fix" ]; then
  "$formatter" -i "${files[@]}"
  exit 0
fi

# One run over every file; each difference is reported as "file:line:column: error: ...".
if ! report=$("$formatter" --dry-run --Werror "${files[@]}" 2>&1); then
  echo "not formatted as .clang-format says (scripts/check-format.sh --fix formats them):" >&2
  grep -o '^[^:]*:[0-9]*:[0-9]*: error' <<<"$report" | cut -d: -f1 | sort -u | sed 's/^/  /' >&2
  exit 1
fi
