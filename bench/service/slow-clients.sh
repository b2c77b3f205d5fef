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
  python3 - "$port" "$mode" "$seconds" <<'PY'
import socket, sys, threading, time, selectors, urllib.parse, http.client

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

sel = selectors.DefaultSelector()
lifetimes, refused, stop = [], [0], threading.Event()
lock = threading.Lock()

def open_slow(i):
    s = socket.socket()
    s.bind((SOURCES[i % len(SOURCES)], 0))
    try:
        s.connect(("127.0.0.1", port))
        if mode == "trickle":
            s.send(b"POST /QH HTTP/1.1\r\nX-Slow: ")
    except OSError:
        s.close(); refused[0] += 1
        return None
    s.setblocking(False)
    entry = [s, time.monotonic(), i]
    sel.register(s, selectors.EVENT_READ, entry)
    return entry

def slow_clients():
    entries = [open_slow(i) for i in range(SLOW)]
    next_byte = time.monotonic() + 1
    while not stop.is_set():
        for key, _ in sel.select(timeout=0.05):
            s, opened, i = key.data
            try:
                data = s.recv(4096)
            except OSError:
                data = b""
            if data:
                continue  # a reply (408, ...); the close follows
            sel.unregister(s); s.close()
            with lock:
                lifetimes.append(time.monotonic() - opened)
            entries[i] = open_slow(i)
        if mode == "trickle" and time.monotonic() >= next_byte:
            next_byte += 1
            for e in entries:
                if e:
                    try: e[0].send(b"x")
                    except OSError: pass
    for e in entries:
        if e: e[0].close()

t = threading.Thread(target=slow_clients); t.start()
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
stop.set(); t.join()

def pct(values, p):
    values = sorted(values)
    return values[min(len(values) - 1, int(p / 100 * len(values)))] if values else float("nan")
print(f"== {mode}: {SLOW} slow connections, {seconds:.0f} s of f 4 requests on new connections")
print(f"requests   {len(latencies)} answered, {failures} failed; "
      f"p50 {pct(latencies,50)*1000:.1f} ms  p99 {pct(latencies,99)*1000:.1f} ms  max {max(latencies or [float('nan')])*1000:.1f} ms")
with lock:
    print(f"slow conns {len(lifetimes)} dropped by the service, {refused[0]} refused at connect; lifetime "
          f"p50 {pct(lifetimes,50):.1f} s  max {max(lifetimes or [float('nan')]):.1f} s")
PY
  echo "load after      $(cut -d' ' -f1-3 /proc/loadavg)"
done
