#!/usr/bin/env python3
"""A console's module on loopback, in Python: links to a RaveloServer's kernel port and runs the
steps of its command line in turn, with the step language of DataManagerClientProgram:

  A:send:<type>:<hex payload>              a message to module 4
  A:sendto:<module>:<type>:<hex payload>   a message to that module of the server
  A:wait:<type>                            until one more message of the type came than the
                                           waits before took
  A:waithex:<type>:<hex>                   until a message of the type came (since the start)
                                           whose payload holds those bytes

Every message from the server is printed as it arrives, "A got <type> from <module> <hex>";
each step ends with "step <i> ok", the run with "DONE", or "TIMEOUT <i>" when a wait took longer
than a minute (or "CLOSED <i>" when the server closed the link).

usage: step_client.py <kernel port> step...
"""

import select
import socket
import sys
import time

from hostile_clients import HEADER, KEEP_ALIVE, MODULE_CONFIGURATION, hello

MODULE = 0x38
COMPUTER = 0x0000DD0000DD0137
KERNEL = 13701
WAIT_SECONDS = 60.0


def frame(kind, payload, destination):
    head = HEADER.pack(kind, destination, 0, 0, MODULE, KERNEL, COMPUTER, 0x050F0001, 0, 0, 0, 0, 0, 0, 0,
                       len(payload))
    return head + payload


class Link:
    def __init__(self, port):
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=10.0)
        self.sock.sendall(hello(COMPUTER, KERNEL, b"py-steps"))
        self.buffer = b""
        self.hello_left = 85
        self.got = {}
        self.payloads = {}
        self.closed = False

    def pump(self, timeout):
        """Reads what came within the time-out and prints its messages."""
        if self.closed or not select.select([self.sock], [], [], timeout)[0]:
            return
        data = self.sock.recv(1 << 20)
        if not data:
            self.closed = True
            return
        self.buffer += data
        if self.hello_left:
            taken = min(self.hello_left, len(self.buffer))
            self.buffer = self.buffer[taken:]
            self.hello_left -= taken
        while len(self.buffer) >= HEADER.size:
            fields = HEADER.unpack_from(self.buffer)
            length = max(fields[-1], 0)
            if len(self.buffer) < HEADER.size + length:
                break
            payload = self.buffer[HEADER.size:HEADER.size + length]
            self.buffer = self.buffer[HEADER.size + length:]
            kind, source = fields[0], fields[4]
            if kind == KEEP_ALIVE:
                self.sock.sendall(frame(KEEP_ALIVE, b"", 0))
                continue
            self.got[kind] = self.got.get(kind, 0) + 1
            self.payloads.setdefault(kind, []).append(payload)
            print("A got %d from %d %s" % (kind, source, payload.hex().upper()), flush=True)


def main():
    link = Link(int(sys.argv[1]))
    taken = {}
    # The server's module configuration first, as a console's kernel waits for it.
    deadline = time.monotonic() + WAIT_SECONDS
    while link.got.get(MODULE_CONFIGURATION, 0) == 0 and not link.closed and time.monotonic() < deadline:
        link.pump(0.5)
    for index, step in enumerate(sys.argv[2:]):
        parts = step.split(":")
        verb = parts[1]
        if verb in ("send", "sendto"):
            destination = int(parts[2]) if verb == "sendto" else 4
            kind, hex_payload = (parts[3], parts[4]) if verb == "sendto" else (parts[2], parts[3])
            link.sock.sendall(frame(int(kind), bytes.fromhex(hex_payload), destination))
        elif verb in ("wait", "waithex"):
            kind = int(parts[2])
            if verb == "wait":
                def arrived():
                    return link.got.get(kind, 0) > taken.get(kind, 0)
            else:
                wanted = bytes.fromhex(parts[3])

                def arrived():
                    return any(wanted in p for p in link.payloads.get(kind, []))
            deadline = time.monotonic() + WAIT_SECONDS
            while not arrived() and not link.closed:
                if time.monotonic() > deadline:
                    print("TIMEOUT %d" % index, flush=True)
                    return 1
                link.pump(0.5)
            if not arrived():
                print("CLOSED %d" % index, flush=True)
                return 1
            if verb == "wait":
                taken[kind] = taken.get(kind, 0) + 1
        print("step %d ok" % index, flush=True)
    print("DONE", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
