# Sourced by the service benchmarks: builds a Release orvandel-service unless ORVANDEL_SERVICE_BIN
# names one, starts it on free loopback ports with its clock at a trading afternoon, and sets
# $port (HTTP), $url, $pid and $work (a scratch folder), and logs the demo account in with the
# device $sn. The service is stopped and the folder removed when the calling script exits.
# `form` and `post` encode and send a request as the client does.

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
url="http://127.0.0.1:$port/QH"

form() { # form-encodes a JSON text as the client does: data=<percent-encoded>
  python3 -c 'import sys, urllib.parse; print("data=" + urllib.parse.quote(sys.argv[1], safe=""), end="")' "$1"
}
post() { curl -sf -X POST -H 'Content-Type: application/x-www-form-urlencoded' --data "$1" "$url"; }

sn=b3nch5n0
post "$(form '{"f":1,"phone":"13912345678","psw":"ZGVtbzEyMw==","sn":"'$sn'","ver":"1.8.1"}')" | grep -q '"zt":0' \
  || { echo "bench: the demo login failed" >&2; exit 1; }
