#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) in their own build folder and runs the
# chart reply fuzzer for a bounded time.
#   scripts/fuzz.sh [seconds]       default 60
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build=${ORVANDEL_FUZZ_BUILD_DIR:-build-fuzz}

cmake -S "${ORVANDEL_SOURCE_DIR:-.}" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link" \
  -DORVANDEL_SANITIZE=ON -DORVANDEL_BUILD_FUZZERS=ON \
  -DORVANDEL_BUILD_TESTS=OFF -DORVANDEL_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --target reply_fuzzer -j"$(nproc)"

# Work on a copy of the seed corpus so the repository stays clean.
corpus="$build/reply-corpus"
mkdir -p "$corpus"
cp -n fuzz/corpus/* "$corpus"/ 2>/dev/null || true
export ASAN_OPTIONS="detect_leaks=0:halt_on_error=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
"$build/fuzz/reply_fuzzer" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=4096 "$corpus"
