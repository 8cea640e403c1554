#!/usr/bin/env python3
"""Hostile peers of a RaveloServer on loopback, for the tests of its limits.

Each mode opens its connections, prints one line that starts with "READY"
(with what it managed), and then keeps everything open until its standard
input closes; modes that measure print "RESULT ..." and end by themselves.
Everything is bounded: counts come from the arguments and every wait has a
time-out.
"""

import argparse
import hashlib
import os
import resource
import select
import socket
import struct
import sys
import time

PROTOCOL = 0x04010000
PRODUCT = 22
CONSOLE = 3
ADD_LOG = 58
FETCH_FILE = 18
MODULE_CONFIGURATION = 4113
KEEP_ALIVE = 4096
VIEW_SUBSCRIBE = 0x8021
VIEW_ALL_ROWS = 0x8024
VIEW_ROWS_ADDED = 0x8025
VIEW_ROWS_CHANGED = 0x8026
VIEW_ROWS_REMOVED = 0x8027
HEADER = struct.Struct("<HHIqHIqIqHIqBBBi")  # 63 bytes


def hello(computer, kernel, name=b"hostile"):
    return struct.pack("<IBIqI", PROTOCOL, PRODUCT, CONSOLE, computer, kernel) + name.ljust(64, b"\0")[:64]


def frame(kind, payload=b"", dest_module=0, source_module=0, kernel=0, computer=0, length=None, request=0):
    announced = len(payload) if length is None else length
    head = HEADER.pack(kind, dest_module, 0, 0, source_module, kernel, computer, 0x050F0001, 0, 0, 0, 0,
                       request, 0, 0, announced)
    return head + payload


def text(value):
    data = value.encode()
    return struct.pack("<I", len(data)) + data


def log_item(label, message):
    # u32 lead, module, time, label, message, priority, user field, kernel state, host, user
    return (struct.pack("<IHq", 0, 0x30, 0) + text(label) + text(message) + struct.pack("<BIi", 100, 0, 3) +
            text("hostile") + text("nobody"))


# No mode spends longer than this opening its connections.
OPENING_SECONDS = 60.0


def raise_descriptor_limit():
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    if soft < hard:
        resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))


def connect(port, source="127.0.0.1", timeout=5.0, receive_buffer=0):
    s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    if receive_buffer:
        # Before the connection, so that the window stays this small.
        s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, receive_buffer)
    s.bind((source, 0))
    s.settimeout(timeout)
    s.connect(("127.0.0.1", port))
    return s


def read_exact(s, n, deadline):
    data = b""
    while len(data) < n:
        left = deadline - time.monotonic()
        if left <= 0:
            return None
        s.settimeout(left)
        try:
            chunk = s.recv(n - len(data))
        except (socket.timeout, OSError):
            return None
        if not chunk:
            return None
        data += chunk
    return data


def link(port, computer, kernel, source="127.0.0.1", timeout=5.0, receive_buffer=0):
    """A connection whose hello the server answered, or None."""
    try:
        s = connect(port, source, timeout, receive_buffer)
        s.sendall(hello(computer, kernel))
        if read_exact(s, 85, time.monotonic() + timeout) is None:
            s.close()
            return None
        return s
    except OSError:
        return None


STARTED = time.monotonic()


def open_many(count, opener):
    """Up to count sockets from opener (None: that one failed), in the opening time."""
    raise_descriptor_limit()
    sockets = []
    opening = time.monotonic() + OPENING_SECONDS
    for i in range(count):
        if time.monotonic() > opening:
            break
        try:
            s = opener(i)
        except OSError:
            continue
        if s is not None:
            sockets.append(s)
    return sockets


def ready(line):
    print("READY %s seconds=%.2f" % (line, time.monotonic() - STARTED), flush=True)


def hold():
    """Keeps everything open until stdin closes."""
    sys.stdin.read()


def send_for(sockets, data_of, seconds):
    """Sends each socket its bytes without blocking until done, or until
    nothing moved for `seconds`. Returns the bytes each sent."""
    sent = [0] * len(sockets)
    for s in sockets:
        s.setblocking(False)
    idle_since = time.monotonic()
    while True:
        pending = [i for i, s in enumerate(sockets) if sent[i] < len(data_of(i))]
        if not pending:
            break
        if time.monotonic() - idle_since > seconds:
            break
        _, writable, _ = select.select([], [sockets[i] for i in pending], [], 0.2)
        for s in writable:
            i = sockets.index(s)
            data = data_of(i)
            try:
                n = s.send(data[sent[i]:sent[i] + (1 << 20)])
            except BlockingIOError:
                continue
            except OSError:
                sent[i] = len(data)  # closed by the server: nothing more to send
                continue
            if n > 0:
                sent[i] += n
                idle_since = time.monotonic()
    return sent


def stall_payloads(args):
    """Links that announce large payloads and stop before their end."""
    sockets = []
    for i in range(args.links):
        s = link(args.port, 0x0000DD0000DD0001, 5000 + i)
        if s is not None:
            sockets.append(s)
    head = HEADER.pack(999, 0x30, 0, 0, 0x30, 0, 0, 0x050F0001, 0, 0, 0, 0, 0, 0, 0, args.announce)
    body = b"\x55" * args.send
    data = head + body
    sent = send_for(sockets, lambda i: data, args.idle)
    ready("links=%d sent=%d" % (len(sockets), sum(sent)))
    hold()


def unread_fetches(args):
    """One link that asks for a large file many times and reads nothing."""
    s = link(args.port, 0x0000DD0000DD0002, 6000)
    if s is None:
        ready("links=0")
        hold()
        return
    s.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
    requests = b""
    for i in range(args.count):
        payload = struct.pack("<II", i, 1) + text(args.name)
        requests += frame(FETCH_FILE, payload, dest_module=1, source_module=0x30, kernel=6000,
                          computer=0x0000DD0000DD0002, request=1)
    s.sendall(requests)
    ready("links=1 requests=%d" % args.count)
    hold()


def idle_links(args):
    """Many links that say their hello and then nothing."""
    sources = args.sources.split(",")

    def opener(i):
        s = connect(args.port, sources[i % len(sources)], 2.0)
        s.sendall(hello(0x0000DD0000DD0003, 7000 + i))
        return s

    sockets = open_many(args.count, opener)
    deadline = time.monotonic() + args.wait
    linked = sum(1 for s in sockets if read_exact(s, 85, deadline) is not None)
    ready("connections=%d linked=%d" % (len(sockets), linked))
    hold()


def silent(args):
    """Connections that never say a word."""
    sockets = open_many(args.count, lambda i: connect(args.port, args.source, 2.0))
    ready("connections=%d" % len(sockets))
    hold()


def console(args):
    """A console that links and waits for the server's module configuration;
    prints the seconds it took, or FAILED."""
    start = time.monotonic()
    deadline = start + args.timeout
    s = link(args.port, 0x0000DD0000DD0004, 8000, args.source, args.timeout)
    while s is not None:
        head = read_exact(s, 63, deadline)
        if head is None:
            break
        fields = HEADER.unpack(head)
        length = max(fields[-1], 0)
        if length and read_exact(s, length, deadline) is None:
            break
        if fields[0] == MODULE_CONFIGURATION:
            print("RESULT linked %.3f" % (time.monotonic() - start), flush=True)
            return
    print("RESULT FAILED", flush=True)


def log_flood(args):
    """One link that sends log items as fast as the server takes them."""
    s = link(args.port, 0x0000DD0000DD0005, 9000)
    if s is None:
        ready("links=0 sent=0")
        hold()
        return
    item = frame(ADD_LOG, log_item("flood", "item of a flood " + "x" * 40), source_module=0x30, kernel=9000,
                 computer=0x0000DD0000DD0005)
    data = item * args.count
    sent = send_for([s], lambda i: data, args.idle)[0]
    ready("links=1 items=%d" % (sent // len(item)))
    hold()


def time_silent(args):
    """Time-service clients that neither read nor close."""
    sockets = open_many(args.count, lambda i: connect(args.port, "127.0.0.1", 2.0))
    ready("connections=%d" % len(sockets))
    hold()


def time_client(args):
    """One time-service client as a synchronising kernel is: the 20 bytes
    within the time-out; prints the seconds it took, or FAILED."""
    start = time.monotonic()
    try:
        s = connect(args.port, "127.0.0.1", args.timeout)
        answer = read_exact(s, 20, start + args.timeout)
    except OSError:
        answer = None
    if answer is None:
        print("RESULT FAILED", flush=True)
    else:
        print("RESULT answered %.3f" % (time.monotonic() - start), flush=True)


def crc_table():
    table = []
    for i in range(256):
        a = (i << 8) & 0xFFFF
        for _ in range(8):
            a = ((a << 1) ^ 0x1021) & 0xFFFF if a & 0x8000 else (a << 1) & 0xFFFF
        table.append(a)
    return table


CRC_TABLE = crc_table()


def r5_record(kind, fields):
    """An R5 record: fields is a list of (tag, bytes), written in that order."""
    body = b"".join(bytes([tag, len(data)]) + data for tag, data in fields)
    raw = bytearray(b"\x8e\x00\x00\x00\x00\x00" + struct.pack("<HH", 0, kind) + body + b"\x8f")
    struct.pack_into("<H", raw, 2, len(raw))
    crc = 0xFFFF
    for b in raw:
        crc = ((crc << 8) & 0xFFFF) ^ CRC_TABLE[crc >> 8] ^ b
    struct.pack_into("<H", raw, 4, crc)
    out = bytearray(raw[:1])
    for b in raw[1:-1]:
        out += bytes([0x8D, b + 0x20]) if b in (0x8D, 0x8E, 0x8F) else bytes([b])
    return bytes(out + raw[-1:])


def discovery_answers(args):
    """Answers to a search from kernels that do not exist, each another."""
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
    for i in range(args.count):
        fields = [(1, text("fake%d" % i)), (2, bytes([10, 9, 8, 7])), (3, bytes([255, 255, 255, 0])),
                  (4, struct.pack("<I", 51738)), (5, struct.pack("<Q", 0x0000FA0000000000 + i)), (6, bytes([PRODUCT])),
                  (7, struct.pack("<I", 9)), (8, struct.pack("<I", PROTOCOL)), (9, struct.pack("<I", 0x050F0001)),
                  (10, struct.pack("<I", 0)), (11, text("Ravelo")), (12, text("5.15.1")), (13, text("")),
                  (14, text("")), (15, struct.pack("<Q", args.search_id))]
        s.sendto(r5_record(1, fields), (args.broadcast, args.port))
        if i % 500 == 499:
            time.sleep(0.01)  # the receiver's buffer is not a test of anything
    ready("answers=%d" % args.count)
    hold()


def view_subscription(name, key, run):
    # text name, u32 key, parameters (one text entry, no blocks)
    return text(name) + struct.pack("<I", key) + struct.pack("<I", 1) + text("UniqueID") + text(str(run)) + \
        struct.pack("<I", 0)


def open_view(args, index, computer, receive_buffer=0, source="127.0.0.1"):
    kernel = 10000 + index
    s = link(args.port, computer, kernel, source, receive_buffer=receive_buffer)
    if s is not None:
        s.sendall(frame(VIEW_SUBSCRIBE, view_subscription(args.view, index + 1, args.race), dest_module=5,
                        source_module=0x38, kernel=kernel, computer=computer))
    return s


def unread_views(args):
    """Consoles that open a view and never read; each answers the server's keep-alive requests
    blindly, so that only what waits for it can end its link."""
    sources = args.sources.split(",")
    sockets = open_many(args.links, lambda i: open_view(args, i, 0x0000DD0000DD0006, 4096, sources[i % len(sources)]))
    ready("links=%d" % len(sockets))
    answer = frame(KEEP_ALIVE)
    for s in sockets:
        s.setblocking(False)
    while not select.select([sys.stdin], [], [], 2.0)[0]:
        for s in sockets:
            try:
                s.send(answer)
            except OSError:
                pass
    hold()


def read_views(args):
    """Consoles that open a view and read everything; when stdin closes each prints the
    CLOCK_MONOTONIC nanoseconds at which its row updates came: "RESULT <i> <ns> <ns> ..."."""
    sockets = open_many(args.links, lambda i: open_view(args, 100 + i, 0x0000DD0000DD0007))
    ready("links=%d" % len(sockets))
    buffers = [b""] * len(sockets)
    stamps = [[] for _ in sockets]
    closed = [False] * len(sockets)
    answer = frame(KEEP_ALIVE)
    while True:
        readable, _, _ = select.select(sockets + [sys.stdin], [], [], 1.0)
        if sys.stdin in readable:
            break
        now = time.monotonic_ns()
        for s in readable:
            i = sockets.index(s)
            try:
                data = s.recv(1 << 20)
            except OSError:
                data = b""
            if not data:
                closed[i] = True
                sockets[i] = socket.socket()  # never readable again
                continue
            buffers[i] += data
            while len(buffers[i]) >= 63:
                fields = HEADER.unpack_from(buffers[i])
                length = max(fields[-1], 0)
                if len(buffers[i]) < 63 + length:
                    break
                if fields[0] == KEEP_ALIVE and length > 0:
                    s.sendall(answer)
                if fields[0] in (VIEW_ROWS_ADDED, VIEW_ROWS_CHANGED):
                    stamps[i].append(now)
                buffers[i] = buffers[i][63 + length:]
    for i, row in enumerate(stamps):
        print("RESULT %d %s%s" % (i, "closed " if closed[i] else "", " ".join(str(t) for t in row)), flush=True)


def view_rows(payload):
    """The rows of a view row message: [(id, bytes of the whole row)]."""
    at = 4
    (infos,) = struct.unpack_from("<I", payload, at)
    at += 4
    for _ in range(infos):
        at += 4
        for _ in range(2):
            (n,) = struct.unpack_from("<I", payload, at)
            at += 4 + n
    (count,) = struct.unpack_from("<I", payload, at)
    at += 4
    rows = []
    for _ in range(count):
        row_id, = struct.unpack_from("<I", payload, at)
        (cells,) = struct.unpack_from("<I", payload, at + 10)
        rows.append((row_id, payload[at:at + 14 + cells]))
        at += 14 + cells
    return rows


class TrackedView:
    """What a console holds of a view, as its messages leave it: a whole row set replaces the rows,
    an add adds or overwrites, a change overwrites a held row, a removal takes a held one."""

    def __init__(self, sock):
        self.sock = sock
        self.buffer = b""
        self.rows = None  # until the whole row set came
        self.updates = 0
        self.stamps = []
        self.closed = False

    def take(self, kind, payload, now):
        if kind == VIEW_ALL_ROWS:
            self.rows = dict(view_rows(payload))
        elif kind in (VIEW_ROWS_ADDED, VIEW_ROWS_CHANGED, VIEW_ROWS_REMOVED) and self.rows is not None:
            self.updates += 1
            self.stamps.append(now)
            for row_id, data in view_rows(payload):
                if kind == VIEW_ROWS_ADDED or (kind == VIEW_ROWS_CHANGED and row_id in self.rows):
                    self.rows[row_id] = data
                elif kind == VIEW_ROWS_REMOVED:
                    self.rows.pop(row_id, None)

    def read(self, answer):
        """Reads what the socket has; False when its link closed."""
        try:
            data = self.sock.recv(1 << 20)
        except BlockingIOError:
            return True
        except OSError:
            data = b""
        if not data:
            self.closed = True
            return False
        self.buffer += data
        now = time.monotonic_ns()
        at = 0
        while len(self.buffer) - at >= 63:
            fields = HEADER.unpack_from(self.buffer, at)
            length = max(fields[-1], 0)
            if len(self.buffer) - at < 63 + length:
                break
            if fields[0] == KEEP_ALIVE and length > 0:
                self.sock.sendall(answer)
            self.take(fields[0], self.buffer[at + 63:at + 63 + length], now)
            at += 63 + length
        self.buffer = self.buffer[at:]
        return True

    def digest(self):
        if self.rows is None:
            return "none"
        h = hashlib.sha256()
        for row_id in sorted(self.rows):
            h.update(self.rows[row_id])
        return "%d:%s" % (len(self.rows), h.hexdigest()[:16])


def track_views(args):
    """Consoles that open a view and keep its rows as a console would. The first --slow of them
    stop reading on "stop" and read again on "go"; "settle" reads until every link has been quiet
    for a second ("SETTLED"); "fresh" opens one more console and answers with the digest of its
    whole row set ("FRESH <digest>"); "await <i> <digest>" reads until console i holds rows of that
    digest ("REACHED <i> <ms>", the milliseconds it took) or for at most a minute
    ("MISSED <i> <digest it holds>"); "digest <i>" answers "DIGEST <i> <digest>" of what console
    i holds now, reading nothing; "end" (or stdin closing) prints per console
    "RESULT <i> <updates> <digest> [closed] <ns> <ns> ...", the CLOCK_MONOTONIC stamps of its row
    updates."""
    sources = args.sources.split(",")
    sockets = open_many(args.links, lambda i: open_view(
        args, args.first + i, 0x0000DD0000DD0008, args.slow_buffer if i < args.slow else 0, sources[i % len(sources)]))
    views = [TrackedView(s) for s in sockets]
    answer = frame(KEEP_ALIVE)
    for v in views:
        v.sock.setblocking(False)
    stopped = False
    pending = b""

    def pump(timeout, quiet=None):
        """One select round over the links that read; True when something was read."""
        readers = [v for v in views if not v.closed and not (stopped and views.index(v) < args.slow)]
        readable, _, _ = select.select([v.sock for v in readers] + ([0] if quiet is None else []), [], [], timeout)
        got = False
        for v in readers:
            if v.sock in readable:
                v.read(answer)
                got = True
        return got, 0 in readable

    # Every console holds its whole row set before the test goes on.
    deadline = time.monotonic() + OPENING_SECONDS
    while any(v.rows is None and not v.closed for v in views) and time.monotonic() < deadline:
        pump(1.0, quiet=True)
    ready("links=%d" % sum(1 for v in views if v.rows is not None))
    running = True
    # Each console says it is alive every two seconds, as a console's kernel does, so that an
    # answer to the server's keep-alive queued behind the rows it has not read yet does not decide.
    next_alive = time.monotonic() + 2.0
    while running:
        _, command = pump(1.0)
        if time.monotonic() >= next_alive:
            next_alive = time.monotonic() + 2.0
            for v in views:
                try:
                    v.sock.send(answer)
                except OSError:
                    pass
        if not command:
            continue
        chunk = os.read(0, 4096)
        if not chunk:
            break
        pending += chunk
        while b"\n" in pending:
            line, pending = pending.split(b"\n", 1)
            line = line.strip().decode()
            if line == "stop":
                stopped = True
                print("STOPPED", flush=True)
            elif line == "go":
                stopped = False
                print("GOING", flush=True)
            elif line == "settle":
                until = time.monotonic() + 60.0
                quiet_since = time.monotonic()
                while time.monotonic() < until and time.monotonic() - quiet_since < 1.0:
                    got, _ = pump(0.2, quiet=True)
                    if got:
                        quiet_since = time.monotonic()
                print("SETTLED", flush=True)
            elif line.startswith("digest "):
                which = line.split()[1]
                print("DIGEST %s %s" % (which, views[int(which)].digest()), flush=True)
            elif line.startswith("await "):
                _, which, wanted = line.split()
                view = views[int(which)]
                began = time.monotonic()
                while view.digest() != wanted and not view.closed and time.monotonic() < began + 60.0:
                    pump(0.2, quiet=True)
                if view.digest() == wanted:
                    print("REACHED %s %d" % (which, (time.monotonic() - began) * 1000), flush=True)
                else:
                    print("MISSED %s %s" % (which, view.digest()), flush=True)
            elif line == "fresh":
                s = open_view(args, 199, 0x0000DD0000DD0009, 0, sources[0])
                fresh = TrackedView(s) if s is not None else None
                until = time.monotonic() + 30.0
                while fresh is not None and fresh.rows is None and not fresh.closed and time.monotonic() < until:
                    if select.select([s], [], [], 1.0)[0]:
                        fresh.read(answer)
                print("FRESH %s" % (fresh.digest() if fresh is not None else "none"), flush=True)
                if s is not None:
                    s.close()
            elif line == "end":
                running = False
                break
    for i, v in enumerate(views):
        print("RESULT %d %d %s %s%s" % (i, v.updates, v.digest(), "closed " if v.closed else "",
                                         " ".join(str(t) for t in v.stamps)), flush=True)


def main():
    parser = argparse.ArgumentParser()
    sub = parser.add_subparsers(dest="mode", required=True)
    p = sub.add_parser("stall-payloads")
    p.add_argument("--port", type=int, required=True)
    p.add_argument("--links", type=int, default=8)
    p.add_argument("--announce", type=int, default=63 << 20)
    p.add_argument("--send", type=int, default=62 << 20)
    p.add_argument("--idle", type=float, default=2.0)
    p.set_defaults(run=stall_payloads)
    p = sub.add_parser("unread-fetches")
    p.add_argument("--port", type=int, required=True)
    p.add_argument("--count", type=int, default=40)
    p.add_argument("--name", required=True)
    p.set_defaults(run=unread_fetches)
    p = sub.add_parser("idle-links")
    p.add_argument("--port", type=int, required=True)
    p.add_argument("--count", type=int, default=1000)
    p.add_argument("--sources", default="127.0.0.2")
    p.add_argument("--wait", type=float, default=10.0)
    p.set_defaults(run=idle_links)
    p = sub.add_parser("silent")
    p.add_argument("--port", type=int, required=True)
    p.add_argument("--count", type=int, default=100)
    p.add_argument("--source", default="127.0.0.2")
    p.set_defaults(run=silent)
    p = sub.add_parser("console")
    p.add_argument("--port", type=int, required=True)
    p.add_argument("--source", default="127.0.0.1")
    p.add_argument("--timeout", type=float, default=5.0)
    p.set_defaults(run=console)
    p = sub.add_parser("log-flood")
    p.add_argument("--port", type=int, required=True)
    p.add_argument("--count", type=int, default=20000)
    p.add_argument("--idle", type=float, default=2.0)
    p.set_defaults(run=log_flood)
    p = sub.add_parser("time-silent")
    p.add_argument("--port", type=int, required=True)
    p.add_argument("--count", type=int, default=200)
    p.set_defaults(run=time_silent)
    p = sub.add_parser("time-client")
    p.add_argument("--port", type=int, required=True)
    p.add_argument("--timeout", type=float, default=2.0)
    p.set_defaults(run=time_client)
    p = sub.add_parser("discovery-answers")
    p.add_argument("--port", type=int, required=True)
    p.add_argument("--broadcast", default="127.255.255.255")
    p.add_argument("--search-id", type=int, required=True)
    p.add_argument("--count", type=int, default=10000)
    p.set_defaults(run=discovery_answers)
    for name, run in (("unread-views", unread_views), ("read-views", read_views)):
        p = sub.add_parser(name)
        p.add_argument("--port", type=int, required=True)
        p.add_argument("--links", type=int, default=10)
        p.add_argument("--race", type=int, required=True)
        p.add_argument("--view", default="lgView_Results")
        # Loopback addresses the links come from in turn (a server takes 32 from one address).
        p.add_argument("--sources", default="127.0.0.1")
        p.set_defaults(run=run)
    p = sub.add_parser("track-views")
    p.add_argument("--port", type=int, required=True)
    p.add_argument("--links", type=int, default=2)
    p.add_argument("--race", type=int, required=True)
    p.add_argument("--view", default="lgView_Results")
    p.add_argument("--sources", default="127.0.0.1")
    p.add_argument("--slow", type=int, default=0)
    p.add_argument("--slow-buffer", type=int, default=4096)
    # Kernel ids 10000 + first on: processes of this mode side by side give each a range.
    p.add_argument("--first", type=int, default=200)
    p.set_defaults(run=track_views)
    args = parser.parse_args()
    args.run(args)


if __name__ == "__main__":
    main()
