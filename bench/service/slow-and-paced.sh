#!/usr/bin/env bash
# Slow and paced clients at once against orvandel-service: 1,000 connections trickle a request
# head a byte a second and 1,000 send nothing, from 127.0.0.2 to 127.0.0.21 (100 from each),
# each opened anew whenever the service drops it, while wrk times paced f 4 requests at about
# 2,000 requests/s (50 connections from 127.0.0.1, each pausing 22 ms between a reply and its
# next request). wrk's connections open first and wait a few seconds while the slow ones open;
# the service takes 2,000 connections in all, so about 50 of the slow ones keep being refused.
# The goal: a 99th percentile under 20 ms. Prints wrk's figures, the slow connections' and the
# machine's load.
# Usage: bench/service/slow-and-paced.sh [seconds measured, default 30]
# Builds a Release service first unless ORVANDEL_SERVICE_BIN names one.
set -euo pipefail
cd "$(dirname "$0")/../.."

command -v wrk >/dev/null || { echo "bench: wrk is missing (scripts/bootstrap.sh installs it)" >&2; exit 1; }
seconds=${1:-30}
warmup=4

ulimit -n 8192 2>/dev/null || true
source bench/service/start-service.sh

export ORVANDEL_BENCH_BODY ORVANDEL_BENCH_PAUSE_MS=22 ORVANDEL_BENCH_WARMUP_S=$warmup
ORVANDEL_BENCH_BODY=$(form '{"f":4,"phone":"13912345678","tname":"qh_boli","date":"2026-12-10","mtime":"2026-12-10 14:20:00","sn":"'$sn'"}')
post "$ORVANDEL_BENCH_BODY" | grep -q '"zt":0' || { echo "bench: the f 4 request failed" >&2; exit 1; }

echo "== 1,000 trickling and 1,000 idle connections, f 4 paced at about 2,000 requests/s for ${seconds} s"
echo "load before     $(cut -d' ' -f1-3 /proc/loadavg)"
wrk -t2 -c50 -d$((seconds + warmup))s --timeout 30s --latency -s bench/service/f4.lua "$url" >"$work/wrk" &
wrk_pid=$!
sleep 1 # wrk's connections are in
PYTHONPATH=bench/service python3 - "$port" "$((seconds + warmup))" <<'PY'
import sys, time
from slow_connections import SlowConnections

port, seconds = int(sys.argv[1]), float(sys.argv[2])
sources = ["127.0.0.%d" % (2 + i) for i in range(20)]
slow = SlowConnections(port, ["trickle", "idle"] * 1000, sources)
slow.start()
time.sleep(2)
print(f"slow conns open {slow.open_count()} of 2000 when the timed requests start")
time.sleep(max(0.0, seconds - 3))
slow.stop()
print(slow.report())
PY
wait "$wrk_pid"
cat "$work/wrk"
echo "load after      $(cut -d' ' -f1-3 /proc/loadavg)"
