#!/usr/bin/env bash
# Builds the product, starts the stand-in data service on free loopback ports with the demo
# account, and runs the client against it. The service stops when the client ends.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/bootstrap.sh

build=${ORVANDEL_DEMO_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVANDEL_BUILD_TESTS=OFF \
  -DORVANDEL_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"

free_port() {
  python3 -c 'import socket,sys; s=socket.socket(socket.AF_INET, getattr(socket, sys.argv[1])); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])' "$1"
}

http_port=$(free_port SOCK_STREAM)
picture_port=$(free_port SOCK_STREAM)
udp_port=$(free_port SOCK_DGRAM)
signal_port=$(free_port SOCK_DGRAM)
data_dir=${ORVANDEL_DEMO_DATA_DIR:-$HOME/.local/share/orvandel-demo}
mkdir -p "$data_dir"

service_log="$data_dir/service.log"
: >"$service_log"
# The service's console goes to the terminal as well: it shows the demo account and the
# verification codes that the sign-up dialog asks for. --demo-signals replays a finished
# trading day's signals every eight seconds, so that alerts show at any hour, weekends too.
"$build/service/orvandel-service" --host 127.0.0.1 --http-port "$http_port" \
  --picture-port "$picture_port" --udp-port "$udp_port" --database "$data_dir/service.sqlite" \
  --demo-signals 8 \
  > >(tee "$service_log") 2>&1 &
service_pid=$!
trap 'kill "$service_pid" 2>/dev/null; wait "$service_pid" 2>/dev/null || true' EXIT

# Start the client only once the service has opened its ports.
for _ in $(seq 1 100); do
  grep -q '^demo account' "$service_log" && break
  if ! kill -0 "$service_pid" 2>/dev/null; then
    echo "demo: orvandel-service did not start (see $service_log)" >&2
    exit 1
  fi
  sleep 0.1
done
grep -q '^demo account' "$service_log" || { echo "demo: orvandel-service is not answering" >&2; exit 1; }

export ORVANDEL_SERVICE_HOST=127.0.0.1
export ORVANDEL_SERVICE_PORT=$http_port
export ORVANDEL_PICTURE_PORT=$picture_port
export ORVANDEL_HEARTBEAT_PORT=$udp_port
export ORVANDEL_SIGNAL_PORT=$signal_port
export ORVANDEL_GATEWAY_URL="http://127.0.0.1:$http_port/message/sendmessage"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "demo: no display found, running the client under Xvfb (xvfb-run)"
  xvfb-run -a -s "-screen 0 1600x1200x24" "$build/src/app/orvandel"
else
  "$build/src/app/orvandel"
fi
