#!/usr/bin/env bash
# Load benchmark of orvandel-service: wrk with 2 threads and 50 concurrent connections posts
# fifteen-minute chart requests (f 4) for 10 seconds and prints the throughput and latency.
# Builds a Release service first unless ORVANDEL_SERVICE_BIN names one.
set -euo pipefail
cd "$(dirname "$0")/../.."

command -v wrk >/dev/null || { echo "bench: wrk is missing (scripts/bootstrap.sh installs it)" >&2; exit 1; }
source bench/service/start-service.sh

export ORVANDEL_BENCH_BODY
ORVANDEL_BENCH_BODY=$(form '{"f":4,"phone":"13912345678","tname":"qh_boli","date":"2026-12-10","mtime":"2026-12-10 14:20:00","sn":"'$sn'"}')
post "$ORVANDEL_BENCH_BODY" | grep -q '"zt":0' || { echo "bench: the f 4 request failed" >&2; exit 1; }

# The machine's load matters on a shared 2-core box: print it with the figures.
echo "== saturating: as many requests as the service answers"
echo "wrk -t2 -c50 -d10s --latency -s bench/service/f4.lua $url"
echo "load before     $(cut -d' ' -f1-3 /proc/loadavg)"
wrk -t2 -c50 -d10s --latency -s bench/service/f4.lua "$url"
echo "load after      $(cut -d' ' -f1-3 /proc/loadavg)"

echo "== paced: 50 connections, 22 ms between a reply and the next request (about 2,000 requests/s)"
ORVANDEL_BENCH_PAUSE_MS=22 wrk -t2 -c50 -d10s --latency -s bench/service/f4.lua "$url"
echo "load after      $(cut -d' ' -f1-3 /proc/loadavg)"
