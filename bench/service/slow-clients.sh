#!/usr/bin/env bash
# Slow clients against orvandel-service: keeps 1,000 connections open that either trickle a
# request a byte a second and never finish it ("trickle") or send nothing ("idle"), opening a
# new one whenever the service drops one, and meanwhile times normal f 4 requests, each on a
# new connection, 20 a second. Prints p50/p99/max of those requests and how long the slow
# connections lived. The slow connections come from 127.0.0.2-127.0.0.5, 250 from each.
# Usage: bench/service/slow-clients.sh [trickle|idle|both] [seconds per mode, default 30]
# Builds a Release service first unless ORVANDEL_SERVICE_BIN names one.
set -euo pipefail
cd "$(dirname "$0")/../.."

modes=${1:-both}
[ "$modes" = both ] && modes="trickle idle"
seconds=${2:-30}

ulimit -n 8192 2>/dev/null || true
source bench/service/start-service.sh

echo "load before     $(cut -d' ' -f1-3 /proc/loadavg)"
for mode in $modes; do
  PYTHONPATH=bench/service python3 - "$port" "$mode" "$seconds" <<'PY'
import sys, time, urllib.parse, http.client
from slow_connections import SlowConnections, percentile

port, mode, seconds = int(sys.argv[1]), sys.argv[2], float(sys.argv[3])
SLOW, SOURCES = 1000, ["127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5"]

def form(text):
    return "data=" + urllib.parse.quote(text, safe="")

def post(body, timeout=30):
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=timeout)
    try:
        conn.request("POST", "/QH", body, {"Content-Type": "application/x-www-form-urlencoded"})
        return conn.getresponse().read()
    finally:
        conn.close()

sn = "b3nch5n0"
assert b'"zt":0' in post(form('{"f":1,"phone":"13912345678","psw":"ZGVtbzEyMw==","sn":"%s","ver":"1.8.1"}' % sn))
f4 = form('{"f":4,"phone":"13912345678","tname":"qh_boli","date":"2026-12-10","mtime":"2026-12-10 14:20:00","sn":"%s"}' % sn)
assert b'"zt":0' in post(f4)

slow = SlowConnections(port, [mode] * SLOW, SOURCES)
slow.start()
time.sleep(2)  # every slow connection is open
latencies, failures = [], 0
end = time.monotonic() + seconds
while time.monotonic() < end:
    start = time.monotonic()
    try:
        ok = b'"zt":0' in post(f4)
    except OSError:
        ok = False
    took = time.monotonic() - start
    if ok: latencies.append(took)
    else: failures += 1
    time.sleep(max(0.0, 0.05 - took))
slow.stop()

print(f"== {mode}: {SLOW} slow connections, {seconds:.0f} s of f 4 requests on new connections")
print(f"requests   {len(latencies)} answered, {failures} failed; "
      f"p50 {percentile(latencies,50)*1000:.1f} ms  p99 {percentile(latencies,99)*1000:.1f} ms  max {max(latencies or [float('nan')])*1000:.1f} ms")
print(slow.report())
PY
  echo "load after      $(cut -d' ' -f1-3 /proc/loadavg)"
done
