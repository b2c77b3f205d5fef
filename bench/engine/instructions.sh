#!/usr/bin/env bash
# Counts the instructions of one chart with callgrind: the analysis and the drawing of the
# fifteen-minute sample (--kind 1) and of the 23-day sample (--kind 2), as orvandel-render runs
# them. Builds a Release orvandel-render in build-release unless ORVANDEL_RENDER_BIN names one.
#
#   bench/engine/instructions.sh            # both samples
#   bench/engine/instructions.sh --bind-now # the same with every library symbol bound at start-up
#
# The count is steadier than a timing on a shared machine: the same build gives the same figure
# to within a few hundred instructions. It includes the dynamic linker's work for every library
# function the chart calls for the first time in the process; --bind-now moves that work to
# start-up and shows what the chart itself costs.
set -euo pipefail
cd "$(dirname "$0")/../.."

bind_now=
case "${1:-}" in
  "") ;;
  --bind-now) bind_now=1 ;;
  *) echo "usage: bench/engine/instructions.sh [--bind-now]" >&2; exit 2 ;;
esac

command -v valgrind >/dev/null || { echo "bench: valgrind is missing (scripts/bootstrap.sh installs it)" >&2; exit 1; }

bin=${ORVANDEL_RENDER_BIN:-}
if [ -z "$bin" ]; then
  build=${ORVANDEL_BENCH_BUILD_DIR:-build-release}
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" --target orvandel-render -j"$(nproc)" >/dev/null
  bin="$build/tools/render/orvandel-render"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

count() { # count KIND FIXTURE: prints the instructions collected inside AnalyseChart and DrawChart
  env ${bind_now:+LD_BIND_NOW=1} valgrind --tool=callgrind --callgrind-out-file="$work/out" \
    --toggle-collect='*AnalyseChart*' --toggle-collect='*DrawChart*' \
    "$bin" --kind "$1" "tests/engine/fixtures/$2" >/dev/null 2>"$work/log"
  sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/log"
}

echo "instructions per chart (analysis and drawing)${bind_now:+, symbols bound at start-up}"
printf '%-40s %s\n' "sample_15min.json --kind 1" "$(count 1 sample_15min.json)"
printf '%-40s %s\n' "sample_23day.json --kind 2" "$(count 2 sample_23day.json)"
