#!/usr/bin/env bash
# Fails when a C++ source or header of the repository differs from what clang-format makes of it
# with the repository's .clang-format, and names each such file. `--fix` formats them instead.
set -euo pipefail
cd "$(dirname "$0")/.."

formatter=${CLANG_FORMAT:-clang-format}
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
  # An unpacked copy without its history: every source folder of the repository.
  mapfile -t files < <(find src tests bench service tools fuzz -name '*.cpp' -o -name '*.h' | sort)
fi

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
