#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) in their own build folder and runs each
# for a bounded time: the chart reply fuzzer and the signal datagram fuzzer.
#   scripts/fuzz.sh [seconds] [reply|signal]    default 60 seconds each, both
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
which=${2:-}
build=${ORVANDEL_FUZZ_BUILD_DIR:-build-fuzz}

cmake -S "${ORVANDEL_SOURCE_DIR:-.}" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" \
  -DORVANDEL_SANITIZE=ON -DORVANDEL_BUILD_FUZZERS=ON \
  -DORVANDEL_BUILD_TESTS=OFF -DORVANDEL_BUILD_BENCHMARKS=OFF >/dev/null

export ASAN_OPTIONS="detect_leaks=0:halt_on_error=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export QT_QPA_PLATFORM=offscreen

run() { # name, max_len
  local name=$1 max_len=$2
  cmake --build "$build" --target "${name}_fuzzer" -j"$(nproc)"
  # Work on a copy of the seed corpus so the repository stays clean.
  local corpus="$build/$name-corpus"
  mkdir -p "$corpus"
  cp -n "fuzz/$name-corpus"/* "$corpus"/ 2>/dev/null || true
  "$build/fuzz/${name}_fuzzer" -max_total_time="$seconds" -max_len="$max_len" -rss_limit_mb=4096 "$corpus"
}

if [ -z "$which" ] || [ "$which" = reply ]; then run reply 65536; fi
if [ -z "$which" ] || [ "$which" = signal ]; then run signal 24576; fi
