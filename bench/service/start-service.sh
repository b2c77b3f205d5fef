# Sourced by the service benchmarks: builds a Release orvandel-service unless ORVANDEL_SERVICE_BIN
# names one, starts it on free loopback ports with its clock at a trading afternoon, and sets
# $port (HTTP), $pid and $work (a scratch folder). The service is stopped and the folder removed
# when the calling script exits.

bin=${ORVANDEL_SERVICE_BIN:-}
if [ -z "$bin" ]; then
  build=${ORVANDEL_BENCH_BUILD_DIR:-build-service-bench}
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVANDEL_BUILD_TESTS=OFF \
    -DORVANDEL_BUILD_BENCHMARKS=OFF >/dev/null
  cmake --build "$build" --target orvandel-service -j"$(nproc)" >/dev/null
  bin="$build/service/orvandel-service"
fi

work=$(mktemp -d)
"$bin" --http-port 0 --udp-port 0 --picture-port 0 --db "$work/bench.sqlite" \
  --now "2026-12-10 14:20:00" >"$work/out" 2>"$work/err" &
pid=$!
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT

for _ in $(seq 100); do
  grep -q '^http-port ' "$work/out" 2>/dev/null && break
  sleep 0.1
done
port=$(awk '/^http-port /{print $2; exit}' "$work/out")
[ -n "$port" ] || { echo "bench: the service did not start" >&2; cat "$work/err" >&2; exit 1; }
