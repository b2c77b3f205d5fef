#!/usr/bin/env bash
# Latency of the statistics requests at the statistics window's pace: the daily board (f 7) and
# the latest 30 long/short records (f 9 with an empty date), each at about 500 requests/s
# (5 connections, each pausing 9 ms between a reply and its next request) for 10 s.
# Builds a Release service first unless ORVANDEL_SERVICE_BIN names one.
set -euo pipefail
cd "$(dirname "$0")/../.."

command -v wrk >/dev/null || { echo "bench: wrk is missing (scripts/bootstrap.sh installs it)" >&2; exit 1; }
source bench/service/start-service.sh

export ORVANDEL_BENCH_BODY ORVANDEL_BENCH_PAUSE_MS=9
for request in \
  '{"f":7,"phone":"13912345678","date":"2026-12-10","sn":"'$sn'"}' \
  '{"f":9,"phone":"13912345678","date":"","sn":"'$sn'"}'; do
  ORVANDEL_BENCH_BODY=$(form "$request")
  # The first answer also records what it needs; the figures are for the steady state.
  post "$ORVANDEL_BENCH_BODY" | grep -q '"zt":0' || { echo "bench: $request failed" >&2; exit 1; }
  echo "== $request"
  echo "load before     $(cut -d' ' -f1-3 /proc/loadavg)"
  wrk -t1 -c5 -d10s --latency -s bench/service/f4.lua "$url"
done
echo "load after      $(cut -d' ' -f1-3 /proc/loadavg)"
