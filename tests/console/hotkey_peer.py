#!/usr/bin/env python3
"""A server-like kernel on loopback that a console links to, and whose module asks the console for
hot keys.

usage: hotkey_peer.py <count> <first code> <module>
Prints "PORT <port>" once it listens. When the console's link is up it registers <count>
consecutive key codes from <first code> for module <module>, asks to unregister F5 (0x74) in the
name of the same module id, gives <first code> back, and prints "REGISTERED". Every key press that reaches it is
printed as "KEY <code> <time>", every refusal the console logs as "REFUSAL <text>". A line "close" on standard input closes the link ("CLOSED");
end of input ends the program."""
import select
import socket
import struct
import sys

PROTOCOL = 0x04010000
PRODUCT = 22
SERVER = 0
COMPUTER = 0x0000EE0000EE00EE  # another PC
KERNEL = 5151
REGISTER_HOT_KEY = 50
KEY_PRESSED = 51
ADD_LOG = 58
HEADER = struct.Struct("<HHIqHIqIqHIqBBBi")  # 63 bytes
F5 = 0x74


def frame(kind, payload, source_module):
    head = HEADER.pack(kind, 0, 0, 0, source_module, KERNEL, COMPUTER, 0x050F0001, 0, source_module, KERNEL,
                       COMPUTER, 0, 0, 0, len(payload))
    return head + payload


def read_exact(s, n):
    data = b""
    while len(data) < n:
        chunk = s.recv(n - len(data))
        if not chunk:
            return None
        data += chunk
    return data


def main():
    count, first, module = int(sys.argv[1]), int(sys.argv[2], 0), int(sys.argv[3], 0)
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    print("PORT %d" % listener.getsockname()[1], flush=True)
    listener.settimeout(30)
    peer, _ = listener.accept()
    peer.settimeout(30)
    if read_exact(peer, 85) is None:
        return
    peer.sendall(struct.pack("<IBIqI", PROTOCOL, PRODUCT, SERVER, COMPUTER, KERNEL) + b"hotkeypeer".ljust(64, b"\0"))
    for i in range(count):
        peer.sendall(frame(REGISTER_HOT_KEY, struct.pack("<II", 1, first + i), module))
    peer.sendall(frame(REGISTER_HOT_KEY, struct.pack("<II", 0, F5), module))
    peer.sendall(frame(REGISTER_HOT_KEY, struct.pack("<II", 0, first), module))
    print("REGISTERED", flush=True)
    linked = True
    while True:
        sources = [sys.stdin] + ([peer] if linked else [])
        ready, _, _ = select.select(sources, [], [], 30)
        if not ready:
            continue
        if sys.stdin in ready:
            line = sys.stdin.readline()
            if not line:
                return
            if line.strip() == "close" and linked:
                peer.close()
                linked = False
                print("CLOSED", flush=True)
            continue
        head = read_exact(peer, HEADER.size)
        if head is None:
            peer.close()
            linked = False
            print("LINK GONE", flush=True)
            continue
        fields = HEADER.unpack(head)
        payload = read_exact(peer, fields[-1]) if fields[-1] > 0 else b""
        if payload is None:
            continue
        if fields[0] == ADD_LOG and b"Refused" in payload:
            # The console's log server is this peer: its refusals come here.
            print("REFUSAL " + payload[payload.index(b"Refused"):].split(b"\0")[0].decode(errors="replace"),
                  flush=True)
        if fields[0] == KEY_PRESSED and len(payload) >= 12:
            time, code = struct.unpack_from("<qI", payload)
            print("KEY 0x%x %d" % (code, time), flush=True)


if __name__ == "__main__":
    main()
