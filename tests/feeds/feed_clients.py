#!/usr/bin/env python3
"""TCP clients of one feed server on loopback, driven by line commands on
standard input; each command gets one answer line.

  feed_clients.py PORT COUNT [STALLED]

Connects COUNT clients (at most 64) one after the other, client i from
127.0.0.(i + 1); the first STALLED of them shrink their receive buffer and
never read. Then answers:

  state            open/closed per client (closed: the server has closed it)
  start            readers start on the clients that are not stalled
  wait TOTAL SECS  waits until every open reader has TOTAL bytes: bytes per
                   client
  latency          p50 p99 count of the record latencies (microseconds) since
                   the previous latency command
  refuse N SECS    N more connection attempts (at most 5000), each waiting for
                   the server to close it: how many it closed
  quit

Records that carry a time are lines "R <monotonic ns> ..."; a reader notes
its receipt time minus that time.
"""
import select
import socket
import sys
import threading
import time

MAX_CLIENTS = 64
MAX_ATTEMPTS = 5000


def connect(port, small_buffer=False, index=0):
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    if small_buffer:
        s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    # Client i comes from 127.0.0.(i + 1): the server takes at most eight from one address.
    s.bind(("127.0.0.%d" % (index + 1), 0))
    s.settimeout(5)
    s.connect(("127.0.0.1", port))
    return s


def is_closed(s):
    """Drops what has arrived (at most 4 MiB) and tells whether the server
    has closed the connection."""
    for _ in range(64):
        readable, _, _ = select.select([s], [], [], 0)
        if not readable:
            return False
        try:
            if s.recv(65536, socket.MSG_DONTWAIT) == b"":
                return True
        except BlockingIOError:
            return False
        except OSError:
            return True
    return False


class ClientReader(threading.Thread):
    def __init__(self, s):
        super().__init__(daemon=True)
        self.s = s
        self.bytes = 0
        self.closed = False
        self.latencies = []
        self.lock = threading.Lock()

    def run(self):
        self.s.settimeout(None)
        pending = b""
        while True:
            try:
                data = self.s.recv(65536)
            except OSError:
                data = b""
            now = time.monotonic_ns()
            if not data:
                with self.lock:
                    self.closed = True
                return
            pending += data
            lines = pending.split(b"\n")
            pending = lines.pop()
            found = []
            for line in lines:
                if line.startswith(b"R "):
                    parts = line.split(b" ", 2)
                    found.append((now - int(parts[1])) // 1000)
            with self.lock:
                self.bytes += len(data)
                self.latencies.extend(found)


def main(argv):
    port = int(argv[1])
    count = min(int(argv[2]), MAX_CLIENTS)
    stalled = int(argv[3]) if len(argv) > 3 else 0
    clients = [connect(port, i < stalled, i) for i in range(count)]
    readers = {}
    print("connected %d" % len(clients), flush=True)
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        command = words[0]
        if command == "state":
            states = []
            for i, s in enumerate(clients):
                reader = readers.get(i)
                if reader is not None:
                    with reader.lock:
                        states.append("closed" if reader.closed else "open")
                else:
                    states.append("closed" if is_closed(s) else "open")
            print(" ".join(states), flush=True)
        elif command == "start":
            for i, s in enumerate(clients):
                if i >= stalled and i not in readers:
                    readers[i] = ClientReader(s)
                    readers[i].start()
            print("started %d" % len(readers), flush=True)
        elif command == "wait":
            total, seconds = int(words[1]), min(float(words[2]), 120.0)
            deadline = time.monotonic() + seconds
            while time.monotonic() < deadline:
                if all(r.bytes >= total or r.closed for r in readers.values()):
                    break
                time.sleep(0.005)
            print(" ".join(str(readers[i].bytes) if i in readers else "-" for i in range(count)), flush=True)
        elif command == "latency":
            values = []
            for r in readers.values():
                with r.lock:
                    values.extend(r.latencies)
                    r.latencies = []
            values.sort()
            if values:
                p50 = values[len(values) // 2]
                p99 = values[min(len(values) - 1, (len(values) * 99) // 100)]
                print("%d %d %d" % (p50, p99, len(values)), flush=True)
            else:
                print("0 0 0", flush=True)
        elif command == "refuse":
            attempts, seconds = min(int(words[1]), MAX_ATTEMPTS), min(float(words[2]), 120.0)
            deadline = time.monotonic() + seconds
            refused = 0
            for _ in range(attempts):
                s = connect(port)
                wait = max(0.0, deadline - time.monotonic())
                readable, _, _ = select.select([s], [], [], min(wait, 2.0))
                if readable:
                    try:
                        if s.recv(1) == b"":
                            refused += 1
                    except OSError:
                        refused += 1
                s.close()
            print("refused %d" % refused, flush=True)
        elif command == "quit":
            break
        else:
            print("unknown %s" % command, flush=True)
    for s in clients:
        s.close()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
