-- wrk script: every request posts the same request (a fifteen-minute chart request, f 4, in run.sh)
-- as the client does. The form body comes from ORVANDEL_BENCH_BODY (see run.sh, statistics.sh).
wrk.method = "POST"
wrk.body = os.getenv("ORVANDEL_BENCH_BODY")
wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"

local failures = 0

-- With ORVANDEL_BENCH_PAUSE_MS set, each connection waits that long before its next request,
-- so the load is paced (50 connections at 22 ms give a little over 2,000 requests a second)
-- instead of saturating both cores, and the latency is the one a client sees at that rate.
local pause = tonumber(os.getenv("ORVANDEL_BENCH_PAUSE_MS") or "")
-- With ORVANDEL_BENCH_WARMUP_S set, the connections open at once but send their first request
-- only that many seconds later (slow-and-paced.sh opens its slow connections meanwhile). The
-- wait is not part of any request's latency; requests/s below counts the time after it.
local warmup = tonumber(os.getenv("ORVANDEL_BENCH_WARMUP_S") or "") or 0
local started

function init(args)
  started = os.time()
end

if pause or warmup > 0 then
  function delay()
    local left = started + warmup - os.time()
    if left > 0 then
      return left * 1000
    end
    return pause or 0
  end
end

function response(status, headers, body)
  if status ~= 200 or not string.find(body, '"zt":0', 1, true) then
    failures = failures + 1
  end
end

function done(summary, latency, requests)
  local seconds = summary.duration / 1e6 - warmup
  io.write(string.format("requests        %d in %.2f s\n", summary.requests, seconds))
  io.write(string.format("requests/s      %.0f\n", summary.requests / seconds))
  io.write(string.format("latency p50     %.2f ms\n", latency:percentile(50) / 1000))
  io.write(string.format("latency p99     %.2f ms\n", latency:percentile(99) / 1000))
  io.write(string.format("latency max     %.2f ms\n", latency.max / 1000))
  io.write(string.format("socket errors   %d\n", summary.errors.connect + summary.errors.read +
    summary.errors.write + summary.errors.timeout))
  io.write(string.format("non-2xx         %d\n", summary.errors.status))
end
