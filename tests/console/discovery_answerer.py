#!/usr/bin/env python3
"""Programs that answer a console's discovery searches on the loopback broadcast.

Usage: discovery_answerer.py PORT PEER...
PEER is "name,source,computer,product,type[,quiet]": the computer name, the loopback address it
answers from (127.0.0.x), the computer id (hexadecimal), the product id, the program type and, with
"quiet", that it falls silent on SIGUSR1. Prints "listening" once bound, "search N" after answering
the Nth search and "silenced after search N" on SIGUSR1; ends after 120 seconds or when killed.
"""

import os
import select
import signal
import socket
import struct
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from hostile_clients import PROTOCOL, r5_record, text  # noqa: E402

BROADCAST = "127.255.255.255"
LIFETIME_SECONDS = 120.0


def unescape(data):
    out = bytearray()
    escaped = False
    for b in data:
        if escaped:
            out.append(b - 0x20)
            escaped = False
        elif b == 0x8D:
            escaped = True
        else:
            out.append(b)
    return bytes(out)


def search_ids(datagram):
    """The search ids of the searches in a datagram (records of type 1 whose first field is empty)."""
    ids = []
    for chunk in datagram.split(b"\x8e")[1:]:
        end = chunk.find(b"\x8f")
        if end < 0:
            continue
        raw = unescape(chunk[:end])
        if len(raw) < 9 or struct.unpack_from("<H", raw, 7)[0] != 1:
            continue
        at, fields = 9, {}
        while at + 2 <= len(raw):
            tag, length = raw[at], raw[at + 1]
            fields.setdefault(tag, raw[at + 2:at + 2 + length])
            at += 2 + length
        first = fields.get(min(fields)) if fields else None
        if first == b"" and len(fields.get(15, b"")) == 8:
            ids.append(struct.unpack("<Q", fields[15])[0])
    return ids


class Peer:
    def __init__(self, described):
        parts = described.split(",")
        self.name, self.source = parts[0], parts[1]
        self.computer, self.product, self.type = int(parts[2], 16), int(parts[3]), int(parts[4])
        self.quiet = len(parts) > 5 and parts[5] == "quiet"
        self.silent = False
        self.socket = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.socket.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
        self.socket.bind((self.source, 0))

    def answer(self, port, search_id):
        if self.silent:
            return
        address = socket.inet_aton(self.source)
        fields = [(1, text(self.name)), (2, address), (3, bytes([255, 0, 0, 0])), (4, struct.pack("<I", 51738)),
                  (5, struct.pack("<Q", self.computer)), (6, bytes([self.product])), (7, struct.pack("<I", 9)),
                  (8, struct.pack("<I", PROTOCOL)), (9, struct.pack("<I", 0x050F0001)),
                  (10, struct.pack("<I", self.type)), (11, text("Ravelo")), (12, text("5.15.1")), (13, text("")),
                  (14, text("")), (15, struct.pack("<Q", search_id))]
        self.socket.sendto(r5_record(1, fields), (BROADCAST, port))


def main():
    port = int(sys.argv[1])
    peers = [Peer(described) for described in sys.argv[2:]]
    listener = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEPORT, 1)
    listener.bind(("", port))
    print("listening", flush=True)
    own = {p.socket.getsockname() for p in peers}
    searches = 0
    silence = []
    signal.signal(signal.SIGUSR1, lambda *_: silence.append(True))
    deadline = time.monotonic() + LIFETIME_SECONDS
    while time.monotonic() < deadline:
        try:
            ready, _, _ = select.select([listener], [], [], 0.2)
        except InterruptedError:
            ready = []
        if silence:
            silence.clear()
            for peer in peers:
                peer.silent = peer.silent or peer.quiet
            print("silenced after search %d" % searches, flush=True)
        if not ready:
            continue
        datagram, sender = listener.recvfrom(65536)
        if sender in own:
            continue
        for search_id in search_ids(datagram):
            for peer in peers:
                peer.answer(port, search_id)
            searches += 1
            print("search %d" % searches, flush=True)


if __name__ == "__main__":
    main()
