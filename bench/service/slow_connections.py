"""Slow connections to orvandel-service for the service benchmarks: each either trickles a
request head a byte a second and never finishes it ("trickle") or sends nothing ("idle"); one
that the service drops is opened anew at once, so the load stays. Used by slow-clients.sh and
slow-and-paced.sh."""
import selectors
import socket
import threading
import time


def percentile(values, p):
    values = sorted(values)
    return values[min(len(values) - 1, int(p / 100 * len(values)))] if values else float("nan")


class SlowConnections:
    """`modes`: one mode per connection; connection i comes from `sources[i % len(sources)]`."""

    def __init__(self, port, modes, sources):
        self.port, self.modes, self.sources = port, modes, sources
        self.sel = selectors.DefaultSelector()
        self.lifetimes, self.refused = [], 0
        self.lock = threading.Lock()
        self.stop_event = threading.Event()
        self.entries = [None] * len(modes)
        self.retry_at = [0.0] * len(modes)
        self.thread = threading.Thread(target=self._run)

    def _open(self, i):
        s = socket.socket()
        s.bind((self.sources[i % len(self.sources)], 0))
        try:
            s.connect(("127.0.0.1", self.port))
            if self.modes[i] == "trickle":
                s.send(b"POST /QH HTTP/1.1\r\nX-Slow: ")
        except OSError:
            s.close()
            with self.lock:
                self.refused += 1
            self.retry_at[i] = time.monotonic() + 1
            return None
        s.setblocking(False)
        entry = [s, time.monotonic(), i]
        self.sel.register(s, selectors.EVENT_READ, entry)
        return entry

    def _run(self):
        for i in range(len(self.modes)):
            self.entries[i] = self._open(i)
        next_byte = time.monotonic() + 1
        while not self.stop_event.is_set():
            for key, _ in self.sel.select(timeout=0.05):
                s, opened, i = key.data
                try:
                    data = s.recv(4096)
                except OSError:
                    data = b""
                if data:
                    continue  # a reply (408, ...); the close follows
                self.sel.unregister(s)
                s.close()
                lived = time.monotonic() - opened
                if lived >= 1:
                    with self.lock:
                        self.lifetimes.append(lived)
                    self.entries[i] = self._open(i)
                else:
                    with self.lock:
                        self.refused += 1
                    self.entries[i] = None
                    self.retry_at[i] = time.monotonic() + 1
            now = time.monotonic()
            for i, e in enumerate(self.entries):
                if e is None and now >= self.retry_at[i]:
                    self.entries[i] = self._open(i)
            if time.monotonic() >= next_byte:
                next_byte += 1
                for e in self.entries:
                    if e and self.modes[e[2]] == "trickle":
                        try:
                            e[0].send(b"x")
                        except OSError:
                            pass
        for e in self.entries:
            if e:
                e[0].close()

    def start(self):
        self.thread.start()

    def stop(self):
        self.stop_event.set()
        self.thread.join()

    def open_count(self):
        return sum(1 for e in self.entries if e)

    def report(self):
        with self.lock:
            lifetimes, refused = list(self.lifetimes), self.refused
        return (f"slow conns {len(lifetimes)} dropped by the service, {refused} refused at its limit; lifetime "
                f"p50 {percentile(lifetimes, 50):.1f} s  max {max(lifetimes or [float('nan')]):.1f} s")
